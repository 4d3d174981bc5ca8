/*
 * Reads and rewrites the server list inside a JSON config file. Reading is lenient:
 * parseMCPConfig() turns bad input into an empty config, and mcpConfigProblem() gives the reason
 * separately. Editing is strict: rootToRewrite() throws on content it can't parse, because
 * building on an empty root would wipe the file.
 */
#include "setup/mcp/mcp_config.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/json.h"
#include "setup/config/write_with_backup.h"
#include "setup/unreadable_file.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace quorvel {
namespace {

const QString serversKey = QStringLiteral("mcpServers");

// Valid JSON is not enough: "[1]" parses without error but gives none, as its root is an array.
std::optional<QJsonObject> parseRoot(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The root a write builds on. Only a missing file or one holding nothing but white space counts as empty.
QJsonObject rootToRewrite(const QString& path) {
    // With links not followed, a link whose target is gone still counts as present, so it is not
    // mistaken for a missing file and an empty root.
    if (!files::exists(path, files::Links::DoNotFollow))
        return {};
    QByteArray data;
    try {
        data = files::readFile(path, files::readLimit::json);
    } catch (const files::ReadError& error) {
        throw Error(0, QStringLiteral("“%1” couldn't be read (%2), so it was left unchanged. Fix or move the file, "
                                      "then try again.")
                           .arg(QFileInfo(path).fileName(), error.reason()));
    }
    if (data.trimmed().isEmpty())
        return {};
    const std::optional<QJsonObject> root = parseRoot(data);
    if (!root)
        throw Error(0, QStringLiteral("“%1” couldn't be read as a JSON object, so it was left unchanged. Fix or move "
                                      "the file, then try again.")
                           .arg(QFileInfo(path).fileName()));
    return *root;
}

} // namespace

// An empty result can mean a missing, unreadable or malformed file as well as one without servers.
// mcpConfigProblem() tells these apart.
MCPConfig readMCPConfig(const QString& path) {
    const std::optional<QByteArray> data = files::readAll(path, files::readLimit::json);
    return data ? parseMCPConfig(*data) : MCPConfig();
}

std::optional<QString> mcpConfigProblem(const QString& path) {
    if (!files::exists(path, files::Links::DoNotFollow))
        return std::nullopt;
    QByteArray data;
    try {
        data = files::readFile(path, files::readLimit::json);
    } catch (const files::ReadError& error) {
        return unreadableFileMessage(path, error);
    }
    // Blank content is no problem here because rootToRewrite() accepts it as an empty root. The
    // two functions must agree on what can be saved over.
    if (data.trimmed().isEmpty() || parseRoot(data))
        return std::nullopt;
    return QStringLiteral("“%1” couldn't be read as a JSON object, so it is left as it is and can't be saved over "
                          "from here.")
        .arg(QFileInfo(path).fileName());
}

MCPConfig parseMCPConfig(const QByteArray& data) {
    const std::optional<QJsonObject> root = parseRoot(data);
    if (!root)
        return {};
    // toObject() gives an empty object when the key is absent or holds another type, so servers
    // can be used without a check.
    return MCPConfig{*root, root->value(serversKey).toObject()};
}

// Keys of the root other than the server list are carried over with their values. If reading or
// edit throws, nothing has been written yet.
QJsonObject editMCPServers(const QString& path, const std::function<void(QJsonObject& servers)>& edit) {
    QJsonObject root = rootToRewrite(path);
    QJsonObject servers = root.value(serversKey).toObject();
    edit(servers);
    // servers is a separate value, so the edits reach the root only through this insert, which
    // also adds the key when it was absent.
    root.insert(serversKey, servers);
    // Every edit here was offered with the file's first version kept beside it.
    writeWithBackup(QString::fromUtf8(json::prettyText(root)), path, Backup::required);
    return servers;
}

// Anything but an object or an array, such as null or a number, is shown as "{}".
QString prettyJSONText(const QJsonValue& value) {
    if (value.isObject())
        return QString::fromUtf8(json::prettyText(value.toObject()));
    if (value.isArray())
        return QString::fromUtf8(json::prettyText(value.toArray()));
    return QStringLiteral("{}");
}

} // namespace quorvel
