// Claude's JSON config files are written by other programs: no content may crash the reader or the editable form,
// and the form must be stable once the file has been written back through it.
#include "platform/json.h"
#include "setup/mcp/mcp_config.h"
#include "setup/mcp/mcp_draft.h"
#include "setup/mcp/mcp_server_info.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quorvel::MCPConfig config =
        quorvel::parseMCPConfig(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));

    // What a write keeps of the rest of the file reads back the same.
    const QByteArray written = quorvel::json::prettyText(config.root);
    if (QJsonDocument::fromJson(written).object() != config.root)
        __builtin_trap();

    for (auto it = config.servers.constBegin(); it != config.servers.constEnd(); ++it) {
        quorvel::serverSubtitle(it.value());
        quorvel::isRemoteServer(it.value());
        quorvel::prettyJSONText(it.value());
        if (!it.value().isObject())
            continue;
        const QJsonObject once = quorvel::MCPDraft::fromJSON(it.value().toObject()).json();
        const QJsonObject twice = quorvel::MCPDraft::fromJSON(once).json();
        if (once != twice)
            __builtin_trap();
    }
    return 0;
}
