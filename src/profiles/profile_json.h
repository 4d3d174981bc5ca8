#pragma once

#include "profiles/profile.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

// The JSON form of a profile record and its variables, as kept in the profile file. Reading is strict and throws
// json::DecodeError for a record that cannot be read.
namespace quorvel {

// An id in its plain 36-character form; what names the field in the error.
QUuid idFromText(const QString& text, const QString& what);

QJsonObject envVarToJson(const EnvVar& var);
QJsonArray envToJson(const QList<EnvVar>& env);
EnvVar envVarFromJson(const QJsonValue& value);

// Optional fields that are absent are left out.
QJsonObject profileToJson(const Profile& profile);
// readingTime stands in for a missing creation time.
Profile profileFromJson(const QJsonValue& value, ReferenceSeconds readingTime);

// What the profile file holds.
struct ProfileFileContent {
    QList<Profile> profiles;
    QSet<QString> dismissedImports;
};
// Reads the whole profile file; throws json::DecodeError when any part of it cannot be read.
ProfileFileContent profileFileFromJson(const QByteArray& text, ReferenceSeconds readingTime);

} // namespace quorvel
