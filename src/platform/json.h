#pragma once

#include "platform/error.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Strict reading and stable writing of JSON. Readers never coerce: a value of another JSON type than the one asked
// for fails the whole record, so a damaged file is noticed instead of being half read.
namespace quorvel::json {

// The data is not JSON or does not have the expected shape.
class DecodeError final : public Error {
public:
    explicit DecodeError(const QString& detail);
};

// Parses a text whose root must be an object.
QJsonObject parseObject(const QByteArray& text);

// Absent and null both count as missing.
bool isMissing(const QJsonObject& object, const QString& key);

QJsonObject asObject(const QJsonValue& value, const QString& what);
QString asString(const QJsonValue& value, const QString& what);

// Throw DecodeError when the key is missing or holds another type.
QString requiredString(const QJsonObject& object, const QString& key);
qint64 requiredInteger(const QJsonObject& object, const QString& key);
double requiredNumber(const QJsonObject& object, const QString& key);
bool requiredBool(const QJsonObject& object, const QString& key);
QJsonArray requiredArray(const QJsonObject& object, const QString& key);
QJsonObject requiredObject(const QJsonObject& object, const QString& key);

// None when the key is missing; throw DecodeError when it holds another type.
std::optional<QString> optionalString(const QJsonObject& object, const QString& key);
std::optional<bool> optionalBool(const QJsonObject& object, const QString& key);
std::optional<double> optionalNumber(const QJsonObject& object, const QString& key);
std::optional<QJsonArray> optionalArray(const QJsonObject& object, const QString& key);

// Indented, one member per line, keys of every object in sorted order, "/" and non-ASCII text written plainly.
// Integers are written without a fraction; every double is written so that it reads back bit for bit.
QByteArray prettyText(const QJsonObject& object);
QByteArray prettyText(const QJsonArray& array);

// The same on one line.
QByteArray compactText(const QJsonObject& object);
QByteArray compactText(const QJsonArray& array);

} // namespace quorvel::json
