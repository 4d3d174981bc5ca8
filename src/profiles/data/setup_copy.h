#pragma once

#include <QString>

namespace quorvel {

struct Profile;

// Copies the Claude Code configuration ("settings.json", "CLAUDE.md", "agents", "commands", "skills", "hooks",
// "output-styles") and the Claude Desktop MCP configuration from one profile to another. An item is copied whole
// and only when the target has nothing of that name, so nothing the target has is ever touched or merged. Gives
// the number of items copied; failures are skipped.
int copyClaudeSetup(const Profile& source, const Profile& target);

// Copies the home folder's ".claude.json" into a Claude Code folder that has none; failures are ignored.
void seedClaudeJSON(const QString& codeDir);

} // namespace quorvel
