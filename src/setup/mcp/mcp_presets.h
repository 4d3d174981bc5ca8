#pragma once

#include "setup/mcp/mcp_target.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// A ready-made server offered when adding one.
struct MCPPreset {
    QString key; // the server name to insert, which identifies the preset
    QString title;
    QString blurb;               // one line of explanation
    QString icon;                // symbol name
    QJsonObject dict;            // the server object, inserted unchanged
    std::optional<QString> todo; // what the user still has to fill in

    // The nine presets in display order.
    static const QList<MCPPreset>& all();
    // The presets offered for the target: all of them, without the remote ones for Claude Desktop, which starts
    // commands only.
    static QList<MCPPreset> offeredFor(MCPTarget target);
};

} // namespace quorvel
