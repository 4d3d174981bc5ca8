#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace quorvel::plist {

enum class Format { Xml, Binary };

// A date exactly as a property list holds it: seconds since 1 January 2001 UTC, with whatever fraction it has.
struct Date {
    double seconds = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

// A property list is read into a tree of QVariant values: dictionaries as QVariantMap, arrays as QVariantList,
// strings as QString (NUL characters included), integers as qlonglong (unsigned ones above the signed range as
// qulonglong), reals as double, booleans as bool, dates as QDateTime (UTC) where one holds the date exactly and as
// Date otherwise (a fraction finer than a millisecond; a Date converts to QDateTime too), and data as QByteArray.
// Writing takes the same tree back, so what a caller does not change is written as it was read; int and uint values
// are written as integers.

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

Q_DECLARE_METATYPE(quorvel::plist::Date)
