#pragma once

#include <QString>

#include <optional>

namespace quorvel {

struct Profile;

// A small app bundle per profile in "~/Applications/Quorvel Profiles" that opens the profile through this app's own
// link. It is found by the "QuorvelProfile" key of its Info.plist, whatever its file name.

// Where the profile's launcher lies or is made: "<launchersURL>/Claude <safe name>.app" for the profile's current
// name, the name cut short to fit a file name, and " <short id>" before ".app" when a launcher of another profile
// already has the plain name. Its existing launcher keeps whichever of the two it has.
QString launcherPath(const Profile& profile);

std::optional<QString> findLauncher(const Profile& profile);
bool hasLauncher(const Profile& profile);

// Writes the launcher anew, then drops the one of a former name, and lists it in the application menu; gives its
// path. Throws on failure, leaving the launcher that was there (and no partly written one).
QString createLauncher(const Profile& profile);

// Deletes the launcher for good, and its entry in the application menu; failures are ignored.
void removeLauncher(const Profile& profile);

// The id of the launcher's entry in the application menu, which follows the profile's identity, not its name.
QString launcherEntryId(const Profile& profile);

// The launcher's script: it opens the profile's link with this app (through the open helper inside it) while it is
// where it was, else with the desktop's link handler, which reaches the app wherever it now is.
QString launcherScript(const Profile& profile, const QString& appPath);

} // namespace quorvel
