/*
 * Reads JSON values strictly by type and writes documents back as text. A caller parses a text to
 * its root object, then fetches members by key: the required readers go through one missing-key
 * check, the optional ones turn a missing key into none, and both then test the type before
 * converting. Failures end in a DecodeError whose detail names the key or the parse problem.
 */
#include "platform/json.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace quorvel::json {
namespace {

QString typeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        // A value that does not exist has this type; it leaves the switch for the text below.
        break;
    }
    return QStringLiteral("missing");
}

[[noreturn]] void wrongType(const QString& what, const QString& expected, const QJsonValue& found) {
    // One arg call with three texts fills the places in a single pass, so a "%2" inside a key is
    // not taken for a place.
    throw DecodeError(QStringLiteral("%1: expected %2, found %3").arg(what, expected, typeName(found)));
}

// Keeps an absent or null member apart from one of a wrong type: null gives "key: missing", not
// "found null".
QJsonValue required(const QJsonObject& object, const QString& key) {
    if (isMissing(object, key))
        throw DecodeError(QStringLiteral("%1: missing").arg(key));
    return object.value(key);
}

bool asBool(const QJsonValue& value, const QString& what) {
    if (!value.isBool())
        wrongType(what, QStringLiteral("a boolean"), value);
    return value.toBool();
}

double asNumber(const QJsonValue& value, const QString& what) {
    if (!value.isDouble())
        wrongType(what, QStringLiteral("a number"), value);
    return value.toDouble();
}

} // namespace

DecodeError::DecodeError(const QString& detail)
    : Error(0, QStringLiteral("The data couldn’t be read because it isn’t in the correct format (%1).").arg(detail)) {}

QJsonObject parseObject(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Checked before the root, so broken text reports the parser's own message; a valid "[1]"
    // passes here and fails the next test.
    if (error.error != QJsonParseError::NoError)
        throw DecodeError(error.errorString());
    if (!document.isObject())
        throw DecodeError(QStringLiteral("the document is not an object"));
    return document.object();
}

bool isMissing(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    return value.isUndefined() || value.isNull();
}

QJsonObject asObject(const QJsonValue& value, const QString& what) {
    if (!value.isObject())
        wrongType(what, QStringLiteral("an object"), value);
    return value.toObject();
}

QString asString(const QJsonValue& value, const QString& what) {
    if (!value.isString())
        wrongType(what, QStringLiteral("a string"), value);
    return value.toString();
}

QString requiredString(const QJsonObject& object, const QString& key) {
    return asString(required(object, key), key);
}

// Accepts a number by value, not spelling: 3.0 gives 3. For 2.5 the two calls return 1 and 2,
// which differ, so it is refused, as is a number outside the 64-bit range, such as 1e30.
qint64 requiredInteger(const QJsonObject& object, const QString& key) {
    const QJsonValue value = required(object, key);
    // toInteger() hands back its default for a fraction, so two different defaults tell a fraction apart.
    if (!value.isDouble() || value.toInteger(1) != value.toInteger(2))
        wrongType(key, QStringLiteral("an integer"), value);
    return value.toInteger();
}

double requiredNumber(const QJsonObject& object, const QString& key) {
    return asNumber(required(object, key), key);
}

bool requiredBool(const QJsonObject& object, const QString& key) {
    return asBool(required(object, key), key);
}

QJsonObject requiredObject(const QJsonObject& object, const QString& key) {
    return asObject(required(object, key), key);
}

QJsonArray requiredArray(const QJsonObject& object, const QString& key) {
    const QJsonValue value = required(object, key);
    if (!value.isArray())
        wrongType(key, QStringLiteral("an array"), value);
    return value.toArray();
}

// Only absence or null gives none. A member holding 5 throws "key: expected a string, found a
// number", so a damaged value never passes for an unset one.
std::optional<QString> optionalString(const QJsonObject& object, const QString& key) {
    if (isMissing(object, key))
        return std::nullopt;
    return asString(object.value(key), key);
}

std::optional<bool> optionalBool(const QJsonObject& object, const QString& key) {
    if (isMissing(object, key))
        return std::nullopt;
    return asBool(object.value(key), key);
}

std::optional<double> optionalNumber(const QJsonObject& object, const QString& key) {
    if (isMissing(object, key))
        return std::nullopt;
    return asNumber(object.value(key), key);
}

std::optional<QJsonArray> optionalArray(const QJsonObject& object, const QString& key) {
    if (isMissing(object, key))
        return std::nullopt;
    // An empty array is a value here, distinct from none.
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        wrongType(key, QStringLiteral("an array"), value);
    return value.toArray();
}

// QJsonObject keeps its keys sorted, so the writer's order is already the sorted one.
QByteArray prettyText(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Elements keep their order; only the keys of objects inside are sorted.
QByteArray prettyText(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QByteArray compactText(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compactText(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace quorvel::json
