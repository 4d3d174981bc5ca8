#pragma once

#include "profiles/profile.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// Which program's MCP servers are meant; each keeps them in its own JSON file.
enum class MCPTarget { code, desktop };

QList<MCPTarget> allMCPTargets();

// "Claude Code" or "Claude Desktop", which also identifies the target.
QString rawValue(MCPTarget target);
std::optional<MCPTarget> mcpTargetNamed(const QString& raw);

// ".claude.json" in the profile's Claude Code folder, or "claude_desktop_config.json" in its Claude Desktop folder,
// the folders taken as stored.
QString mcpConfigURL(const Profile& profile, MCPTarget target);

} // namespace quorvel
