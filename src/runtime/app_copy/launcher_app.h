#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

struct Profile;

// A small app bundle per profile in "~/Applications/Quorvel Profiles" that opens the profile through this app's own
// link. It is found by the "QuorvelProfile" key of its Info.plist, whatever its file name.

// Where the profile's launcher lies or is made: "<launchersURL>/Claude <safe name>.app" for the profile's current
// name, the name cut short to fit a file name, and " <short id>" before ".app" when a launcher of another profile
// already has the plain name. Its existing launcher keeps whichever of the two it has.
QString launcherPath(const Profile& profile);

// The first launcher of the profile found in the launchers folder; there is one at most once a write has ended.
std::optional<QString> findLauncher(const Profile& profile);
// Every launcher of the profile, by name: a write cut off between its steps may leave two.
QStringList findLaunchers(const Profile& profile);
bool hasLauncher(const Profile& profile);

// The launcher's bundle identifier, which its Dock tile carries too, so that the tile stays the profile's after the
// launcher has gone or moved.
QString launcherBundleIdentifier(const Profile& profile);

// What a launcher write made: the launcher, whole, and the reason its entry in the application menu could not be
// written when it could not (the launcher works without it).
struct WrittenLauncher {
    QString bundle;
    std::optional<QString> menuEntryError;
};

// Writes the launcher anew beside the one there is, puts it in place with one rename, then drops every other
// launcher of the profile (those of former names, and any a write cut off earlier left) and lists it in the
// application menu. Throws when the launcher cannot be written, leaving the launcher that was there (and no partly
// written one).
WrittenLauncher createLauncher(const Profile& profile);

// Whether a name in the launchers folder is the staging folder of a launcher write, which is never a launcher.
bool isLauncherStagingName(const QString& name);

// The moments of a launcher write, in order.
enum class LauncherStep { stagingBuilt, swappedIn, formerRemoved, menuEntryWritten };
// Runs at each moment of every launcher write, on the thread that writes, with the launcher's path. Tests use it to
// hold a write up or to cut it off; an empty function removes it.
void setLauncherStepHook(std::function<void(LauncherStep, const QString& bundle)> hook);

// Deletes the profile's launchers for good, and its entry in the application menu; failures are ignored.
void removeLauncher(const Profile& profile);

// The id of the launcher's entry in the application menu, which follows the profile's identity, not its name.
QString launcherEntryId(const Profile& profile);

// The launcher's script: it opens the profile's link with this app (through the open helper inside it) while it is
// where it was, else with the desktop's link handler, which reaches the app wherever it now is.
QString launcherScript(const Profile& profile, const QString& appPath);

} // namespace quorvel
