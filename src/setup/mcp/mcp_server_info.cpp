/*
 * Reads a server's JSON for display without keeping any state. A missing member or one of the
 * wrong type gives empty text or false instead of an error. serverSubtitle sends each argument
 * through jsonText, so numbers and nested values in "args" show up too.
 */
#include "setup/mcp/mcp_server_info.h"

#include "platform/text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace quorvel {

QString jsonText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    // Written inside an array, as the writer takes no bare values; the brackets are then cut off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For 3 the writer gives "[3]", three bytes, and the middle one is kept.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QString serverSubtitle(const QJsonValue& server) {
    if (!server.isObject())
        return {};
    const QJsonObject object = server.toObject();
    // A "url" that is not a string falls through to the command, although isRemoteServer still
    // says true for such an object.
    if (object.value(QStringLiteral("url")).isString())
        return object.value(QStringLiteral("url")).toString();
    const QJsonValue command = object.value(QStringLiteral("command"));
    QStringList arguments;
    for (const QJsonValue& argument : object.value(QStringLiteral("args")).toArray())
        arguments.append(jsonText(argument));
    // Trimming drops the joining blank when the command or the arguments are absent; "npx" with
    // ["-y", 3] gives "npx -y 3".
    return text::trimBlanks((command.isString() ? command.toString() : QString()) + u' ' + arguments.join(u' '));
}

bool isRemoteServer(const QJsonValue& server) {
    return server.isObject() && server.toObject().contains(QStringLiteral("url"));
}

bool isSensitiveName(const QString& name) {
    static const QStringList markers{
        QStringLiteral("key"),  QStringLiteral("token"),      QStringLiteral("secret"), QStringLiteral("pass"),
        QStringLiteral("auth"), QStringLiteral("credential"), QStringLiteral("cookie"),
    };
    const QString lower = name.toLower();
    // Matches anywhere in the name, so "API_KEY" and "Authorization" both count.
    return std::any_of(markers.cbegin(), markers.cend(), [&](const QString& marker) { return lower.contains(marker); });
}

} // namespace quorvel
