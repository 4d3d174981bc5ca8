#pragma once

#include <QList>
#include <QString>

class QObject;

#include <functional>
#include <optional>

namespace quorvel {

struct Profile;

// The script a terminal window runs to open Claude Code for the profile in the home folder. Its title and heading show
// the name without control characters, so that no name drives the terminal.
QString terminalScript(const Profile& profile, const std::optional<QString>& claudePath);

// Writes the profile's terminal script, readable by the owner only, and has the desktop's terminal emulator run it.
// The terminal inherits our environment without the variables a profile's script gave us (profile_variables.h), with
// the session's own PATH and HOME, so the script's exports are the only profile variables it has. Finding the
// `claude` tool and the session's PATH may each wait for the user's login shell: that runs in the background, and
// the rest on context's thread once it is over (nothing when context has gone by then), and then done. A failure
// sounds the beep, wherever the click came from; a terminal that cannot be started is told through postNotice too.
void openClaudeCodeInTerminal(const Profile& profile, const QList<Profile>& profiles, QObject* context,
                              std::function<void(const QString&)> postNotice, std::function<void()> done = {});

} // namespace quorvel
