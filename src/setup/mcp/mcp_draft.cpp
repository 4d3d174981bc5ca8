/*
 * Turns one server object into a draft of separate fields and rows, and turns the draft back into
 * an object. Reading puts the members the form edits into fields and the rest into extra; writing
 * starts from extra and adds only the members of the chosen kind. A round trip therefore keeps
 * unknown members but normalises known ones: blank rows vanish, and arguments and values come out
 * as strings. The kind decides which fields count, both for writing and for the warnings.
 */
#include "setup/mcp/mcp_draft.h"

#include "platform/enum_names.h"
#include "platform/text.h"
#include "setup/mcp/command_lookup.h"
#include "setup/mcp/mcp_server_info.h"

#include <QJsonArray>

namespace quorvel {
namespace {

const QString typeKey = QStringLiteral("type");
const QString commandKey = QStringLiteral("command");
const QString argsKey = QStringLiteral("args");
const QString envKey = QStringLiteral("env");
const QString urlKey = QStringLiteral("url");
const QString headersKey = QStringLiteral("headers");

// Any other "type", "stdio" included, falls through to the "url" test: {"type": "stdio", "url":
// "x"} opens as http, and {"type": "stdio", "command": "x"} as stdio.
MCPDraft::Kind kindOf(const QJsonObject& server) {
    const QJsonValue type = server.value(typeKey);
    if (type.isString()) {
        const QString name = type.toString().toLower();
        if (name == u"sse")
            return MCPDraft::Kind::sse;
        if (name == u"http" || name == u"streamable-http")
            return MCPDraft::Kind::http;
    }
    return server.contains(urlKey) ? MCPDraft::Kind::http : MCPDraft::Kind::stdio;
}

// One row per member, in the object's key order, which is sorted.
QList<MCPRow> namedRows(const QJsonValue& value) {
    QList<MCPRow> rows;
    const QJsonObject object = value.toObject();
    // Each row gets a new id, so two drafts with rows read from the same object differ under ==.
    // Compare their json() to see whether the server changed.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        rows.append(MCPRow{QUuid::createUuid(), it.key(), jsonText(it.value())});
    return rows;
}

QJsonObject toObject(const QMap<QString, QString>& map) {
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace

MCPDraft MCPDraft::fromJSON(const QJsonObject& server) {
    MCPDraft draft;
    draft.kind = kindOf(server);
    draft.command = server.value(commandKey).isString() ? server.value(commandKey).toString() : QString();
    for (const QJsonValue& argument : server.value(argsKey).toArray())
        draft.args.append(MCPRow{QUuid::createUuid(), jsonText(argument), QString()});
    draft.env = namedRows(server.value(envKey));
    draft.url = server.value(urlKey).isString() ? server.value(urlKey).toString() : QString();
    draft.headers = namedRows(server.value(headersKey));
    // The known members of every kind are taken out, not just those of the current one. Otherwise
    // json() would carry an old "command" along in extra after a switch to http.
    draft.extra = server;
    for (const QString& known : {typeKey, commandKey, argsKey, envKey, urlKey, headersKey})
        draft.extra.remove(known);
    return draft;
}

QJsonObject MCPDraft::json() const {
    QJsonObject server = extra;
    if (kind == Kind::stdio) {
        // Written even when empty, and without a "type": with neither "type" nor "url", fromJSON
        // reads the object as stdio again.
        server.insert(commandKey, command);
        QJsonArray arguments;
        // A blank row only exists in the form: rows "-y", "", "pkg" are written as ["-y", "pkg"],
        // and with nothing but blank rows "args" is left out.
        for (const MCPRow& row : args)
            if (!row.a.isEmpty())
                arguments.append(row.a);
        if (!arguments.isEmpty())
            server.insert(argsKey, arguments);
        const QMap<QString, QString> variables = rowsDictionary(env);
        if (!variables.isEmpty())
            server.insert(envKey, toObject(variables));
        return server;
    }
    server.insert(typeKey, kind == Kind::sse ? QStringLiteral("sse") : QStringLiteral("http"));
    server.insert(urlKey, url);
    const QMap<QString, QString> sent = rowsDictionary(headers);
    if (!sent.isEmpty())
        server.insert(headersKey, toObject(sent));
    return server;
}

QStringList MCPDraft::problems(MCPTarget target) const {
    QStringList warnings;
    if (kind != Kind::stdio) {
        // The comparison heeds letter case, and plain http passes as well.
        if (!url.startsWith(QStringLiteral("http://")) && !url.startsWith(QStringLiteral("https://")))
            warnings.append(QStringLiteral("The URL must start with https://"));
        if (target == MCPTarget::desktop)
            warnings.append(QStringLiteral("Claude Desktop only runs Command servers from this file. Add remote "
                                           "servers in Claude Desktop under Connectors."));
        return warnings;
    }
    if (text::trimBlanks(command).isEmpty())
        warnings.append(QStringLiteral("Enter the command to run, for example npx or uvx."));
    else if (!commandExists(command))
        warnings.append(QStringLiteral("Couldn't find “%1” in the usual places. Install it (npx comes with Node.js) or "
                                       "use its full path, because apps started from the Dock don't see your "
                                       "shell's PATH.")
                            .arg(command));
    return warnings;
}

QList<MCPDraft::Kind> allMCPKinds() {
    return {MCPDraft::Kind::stdio, MCPDraft::Kind::http, MCPDraft::Kind::sse};
}

QString rawValue(MCPDraft::Kind kind) {
    switch (kind) {
    case MCPDraft::Kind::stdio:
        return QStringLiteral("Command");
    case MCPDraft::Kind::http:
        return QStringLiteral("HTTP");
    case MCPDraft::Kind::sse:
        return QStringLiteral("SSE");
    }
    return {};
}

std::optional<MCPDraft::Kind> mcpKindNamed(const QString& raw) {
    return caseNamed(
        allMCPKinds(), [](MCPDraft::Kind kind) { return rawValue(kind); }, raw);
}

// The map sorts by name, so the row order is lost: B=1, A=2, B=3 gives A=2, B=3. An empty value is
// kept; only an empty name drops the row.
QMap<QString, QString> rowsDictionary(const QList<MCPRow>& rows) {
    QMap<QString, QString> result;
    for (const MCPRow& row : rows)
        if (!row.a.isEmpty())
            result.insert(row.a, row.b);
    return result;
}

} // namespace quorvel
