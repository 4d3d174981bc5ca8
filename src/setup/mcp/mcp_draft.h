#pragma once

#include "setup/mcp/mcp_target.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace quorvel {

// One editable row: an argument (a only), or an environment variable or header (a = name, b = value).
struct MCPRow {
    QUuid id = QUuid::createUuid();
    QString a;
    QString b;

    friend bool operator==(const MCPRow&, const MCPRow&) = default;
};

// The editable form of one server object of "mcpServers". Members the editor does not know travel in extra
// untouched; the members of the kind not chosen are dropped when the draft is turned back into an object.
struct MCPDraft {
    enum class Kind { stdio, http, sse };

    Kind kind = Kind::stdio;
    QString command;
    QList<MCPRow> args;
    QList<MCPRow> env;
    QString url;
    QList<MCPRow> headers;
    QJsonObject extra;

    friend bool operator==(const MCPDraft&, const MCPDraft&) = default;

    // "sse" gives sse and "http" or "streamable-http" http, in any letter case; otherwise a "url" member makes it
    // http and its absence stdio. Values that are not strings become their JSON text.
    static MCPDraft fromJSON(const QJsonObject& server);
    // The server object as Claude reads it: "command", "args", "env" for stdio; "type", "url", "headers" otherwise.
    QJsonObject json() const;
    // Warnings for the editor, in order; they never block saving by themselves.
    QStringList problems(MCPTarget target) const;
};

QList<MCPDraft::Kind> allMCPKinds();
// "Command", "HTTP" or "SSE", which also identifies the kind.
QString rawValue(MCPDraft::Kind kind);
std::optional<MCPDraft::Kind> mcpKindNamed(const QString& raw);

// The rows with a non-empty name as a map; of rows with the same name the later one wins.
QMap<QString, QString> rowsDictionary(const QList<MCPRow>& rows);

} // namespace quorvel
