/*
 * Ties each MCP target to its display name and its configuration file. The name doubles as the
 * identifier: mcpTargetNamed looks it up through rawValue, so changing a string there also changes
 * which names are recognised.
 */
#include "setup/mcp/mcp_target.h"

#include "platform/enum_names.h"
#include "platform/file_ops.h"

namespace quorvel {

QList<MCPTarget> allMCPTargets() {
    return {MCPTarget::code, MCPTarget::desktop};
}

QString rawValue(MCPTarget target) {
    return target == MCPTarget::code ? QStringLiteral("Claude Code") : QStringLiteral("Claude Desktop");
}

std::optional<MCPTarget> mcpTargetNamed(const QString& raw) {
    return caseNamed(
        allMCPTargets(), [](MCPTarget target) { return rawValue(target); }, raw);
}

QString mcpConfigURL(const Profile& profile, MCPTarget target) {
    // The two targets use different base folders of the profile, not just different file names.
    if (target == MCPTarget::code)
        return files::joinPath(profile.codeDir, QStringLiteral(".claude.json"));
    return files::joinPath(profile.desktopDir, QStringLiteral("claude_desktop_config.json"));
}

} // namespace quorvel
