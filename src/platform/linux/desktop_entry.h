#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Reading and writing freedesktop desktop entries and the "mimeapps.list" that names default apps.
namespace quorvel::desktop {

// One argument of an Exec line: as it stands when it holds none of the characters the quoting rules reserve, else
// quoted with the characters special inside quotes escaped; then escaped as a desktop-entry string value (backslash,
// line feed, carriage return, tab), and "%" doubled so it is not taken for a field code.
QString execArgument(const QString& argument);

// A string value as an entry stores it: backslash, line feed, carriage return and tab escaped, so that no value
// ends its line early.
QString escapedValue(const QString& value);

// A stored string value with its escapes undone.
QString unescapedValue(const QString& stored);

// The words of an Exec line with their string escapes and quoting undone; field codes are kept as they stand.
QStringList execWords(const QString& exec);

// The keys of the "[Desktop Entry]" group.
QMap<QString, QString> entryKeys(const QByteArray& content);

// The desktop entries a "mimeapps.list" names as the type's default, in order.
QStringList defaultApplications(const QByteArray& list, const QString& type);

// The "mimeapps.list" with the type's default set to the entry; every other line stays as it was.
QByteArray withDefaultApplication(const QByteArray& list, const QString& type, const QString& entryId);

} // namespace quorvel::desktop
