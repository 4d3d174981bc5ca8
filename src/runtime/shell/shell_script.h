#pragma once

#include <QMap>
#include <QString>

namespace quorvel {

struct Profile;

// The single-quote form of a value in a generated script: nothing inside is interpreted by the shell.
QString shellQuote(const QString& text);

// Whether a variable name may be exported by a generated script.
bool isExportableName(const QString& name);

// The exportable variables of the profile environment, with the record of their names (profile_variables.h): what a
// generated script exports, and what a Claude started without one gets.
QMap<QString, QString> exportedVariables(const Profile& profile);

// "export NAME='value'" for every exportable variable of the profile environment and for the record of their names
// (profile_variables.h), sorted by name, joined with line feeds (none after the last).
QString exportLines(const Profile& profile);

} // namespace quorvel
