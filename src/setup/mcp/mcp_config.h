#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

// The "mcpServers" object of Claude's JSON config files. Everything else in such a file belongs to the Claude
// program and survives every write as it stands on disk at that moment.
namespace quorvel {

struct MCPConfig {
    QJsonObject root;    // the whole file
    QJsonObject servers; // its "mcpServers" when that is an object; the values as they are, whatever their type
};

// Never fails: a missing, unreadable or malformed file, or one whose top level is not an object, reads as empty.
MCPConfig readMCPConfig(const QString& path);
// The same for the file's content.
MCPConfig parseMCPConfig(const QByteArray& data);

// Why a file that is there cannot be read as a JSON object, which every edit then refuses, in the words the other
// editors use for a file they leave alone; none when it can be, or is missing or empty.
std::optional<QString> mcpConfigProblem(const QString& path);

// Re-reads the file, applies the edit to its "mcpServers" as they are on disk now (so servers another program added
// meanwhile survive), and writes it back through writeWithBackup, which must keep the file's first version,
// indented, keys sorted at every level, "/" not
// escaped. Gives the servers as written. A missing or empty file becomes one holding only "mcpServers". A file that
// is there but cannot be read as a JSON object is refused with an Error and left as it is: writing only the servers
// would throw away everything else it holds.
QJsonObject editMCPServers(const QString& path, const std::function<void(QJsonObject& servers)>& edit);

// An object or array as the files are written; "{}" for any other value.
QString prettyJSONText(const QJsonValue& value);

} // namespace quorvel
