#pragma once

#include <QString>

#include <optional>

namespace quorvel {

struct Profile;

// A small app bundle per profile in "~/Applications/Quorvel Profiles" that opens the profile through this app's own
// link. It is found by the "QuorvelProfile" key of its Info.plist, whatever its file name.

// "<launchersURL>/Claude <safe name>.app" for the profile's current name.
QString launcherPath(const Profile& profile);

std::optional<QString> findLauncher(const Profile& profile);
bool hasLauncher(const Profile& profile);

// Writes the launcher anew (dropping the one of a former name) and gives its path. Throws on failure, leaving the
// partly written bundle.
QString createLauncher(const Profile& profile);

// Deletes the launcher for good; failures are ignored.
void removeLauncher(const Profile& profile);

// The launcher's script: it opens the profile's link with this app (through the open helper inside it) while it is
// where it was, else with the desktop's link handler, which reaches the app wherever it now is.
QString launcherScript(const Profile& profile, const QString& appPath);

} // namespace quorvel
