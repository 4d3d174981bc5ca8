#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvel {

struct Profile;
class ProfileStore;

// Keeping a profile's app copy in step with the installed Claude, its own layout and the profile's name and icon.
// Every decision is read from disk at each call.
namespace RuntimeManager {

// The copy ready to be started: built when missing, stale or made from another state of the installed app, refreshed
// when its name or icon is out of date; a running profile's copy is never touched. Waits while another build or
// refresh of the copy runs, and decides after it. Throws what a build or refresh threw, told as the user reads it,
// with the copy named from the home folder in place of the file inside it or its staging name (a failed build leaves
// the copy that was there), and error 2 when there is no copy after all. A build waits, as `build` does, for the
// installed app to have been still for stillFor.
QString ensureRuntime(const Profile& profile, const QString& installedApp, bool running,
                      std::chrono::milliseconds stillFor = {});

// ensureRuntime for a launch: the copy ready to be started, with its "profile.sh" written from the profile, under the
// lock every job on the copy takes, so that the Claude started next gets the profile's variables as given here and
// none that a job working from an older state of the profile wrote.
QString prepareLaunch(const Profile& profile, const QString& installedApp, std::chrono::milliseconds stillFor = {});

// The copy exists and cannot be started (its property list or a program of it is missing), or its record is
// unreadable, of another layout, or lacks the stamp of the Claude it was made from.
bool needsRebuild(const Profile& profile);

// The copy exists, needs no rebuild, and its recorded name or icon key is not the profile's.
bool needsRefresh(const Profile& profile);

// The copy was made from another state of the installed app than installedStamp (its appStamp), whichever file
// changed; for a record without a stamp, the copy's version is lower than the installed app's. False when what it
// would compare cannot be read.
bool isOutdated(const Profile& profile, const QString& installedApp, const QString& installedStamp);
// The same, stamping the installed app first.
bool isOutdated(const Profile& profile, const QString& installedApp);

// Builds the copy again and keeps it in the Dock when it was pinned. Failures are swallowed: false tells of one.
bool rebuild(const Profile& profile, const QString& installedApp);

// Gives the copy the profile's name and icon, seals it and records it, once no other job works on it. Throws on
// failure, leaving the old record.
void refreshIcon(const Profile& profile);

// Applies name and icon edits to the copy (when the profile is closed), the launcher app and the Dock; the file work
// runs in the background and done, when given, is called on context's thread once every step is over. It is told
// what the user needs to hear of the launcher: that it could not be rebuilt, or that it was but its entry in the
// application menu could not be written (each empty when it did not happen). The launcher is rebuilt when there is
// one, or when a tile of it is in the Dock though it is gone.
void applyEdits(const Profile& profile, bool running, QObject* context,
                std::function<void(const QString& launcherError, const QString& menuEntryError)> done,
                ProfileStore& store);

// The program of the copy's folder "Contents/MacOS" that its launch script hands over to: the name in the script's
// last line; none when the script cannot be read or does not end so.
std::optional<QString> launchedProgram(const QString& script);

// Deletes the profile's copy folder; failures are ignored.
void removeRuntime(const Profile& profile);

} // namespace RuntimeManager
} // namespace quorvel
