#pragma once

#include <QList>
#include <QString>

namespace quorvel {

struct Profile;

// "claude-<slug>", with "-<short id>" added when another profile of the list has the same slug.
QString claudeCommandName(const Profile& profile, const QList<Profile>& profiles);

// The zsh script that runs `claude` inside the profile.
QString shellWrapperScript(const Profile& profile);

// Writes one wrapper per profile into the "bin" folder, refreshes the "profile.sh" of every existing app copy and
// deletes stale "claude-" entries. Never fails.
void syncShellWrappers(const QList<Profile>& profiles);

} // namespace quorvel
