#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

struct Profile;

// "claude-<slug>", with "-<short id>" added when another profile of the list has the same slug.
QString claudeCommandName(const Profile& profile, const QList<Profile>& profiles);

// The zsh script that runs `claude` inside the profile.
QString shellWrapperScript(const Profile& profile);

// The script a terminal window runs to open Claude Code for the profile in the home folder.
QString terminalScript(const Profile& profile, const std::optional<QString>& claudePath);

// Writes one wrapper per profile into the "bin" folder, refreshes the "profile.sh" of every existing app copy and
// deletes stale "claude-" entries. Never fails.
void syncShellWrappers(const QList<Profile>& profiles);

} // namespace quorvel
