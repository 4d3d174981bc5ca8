#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace quorvel::plist {

enum class Format { Xml, Binary };

// A property list is read into a tree of QVariant values: dictionaries as QVariantMap, arrays as QVariantList,
// strings as QString, integers as qlonglong, reals as double, booleans as bool, dates as QDateTime (UTC) and data
// as QByteArray. Writing takes the same tree back; int and uint values are written as integers.

// Parses XML or binary data; none when the data is not a property list.
std::optional<QVariant> parse(const QByteArray& data);

// Encodes a value tree; throws Error when the tree holds a value a property list cannot carry.
QByteArray serialize(const QVariant& value, Format format);

// Reads a whole file; none when it is missing, unreadable or not a property list.
std::optional<QVariant> readFile(const QString& path);

// Reads a file whose root must be a dictionary; none otherwise.
std::optional<QVariantMap> readDictionary(const QString& path);

// Encodes and writes atomically: the old content is replaced whole or not at all. Throws on failure.
void writeFile(const QString& path, const QVariant& value, Format format);

// Whether data holds the binary form.
bool isBinary(const QByteArray& data);

} // namespace quorvel::plist
