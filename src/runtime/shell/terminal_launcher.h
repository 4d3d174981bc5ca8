#pragma once

#include <QString>

#include <optional>

namespace quorvel {

struct Profile;

// The script a terminal window runs to open Claude Code for the profile in the home folder.
QString terminalScript(const Profile& profile, const std::optional<QString>& claudePath);

// Writes the profile's terminal script and has the desktop's terminal emulator run it; a failure to write the script
// sounds the beep.
void openClaudeCodeInTerminal(const Profile& profile);

} // namespace quorvel
