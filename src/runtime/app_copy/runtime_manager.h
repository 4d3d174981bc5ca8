#pragma once

#include "platform/error.h"
#include "platform/folder_lock.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvel {

struct Profile;

// A profile's own copy of the installed Claude app: "<runtimesURL>/<short id>/Claude.app" with its own bundle
// identifier, display name, icon, launch script and seal, beside its "profile.sh" and "meta.json".
namespace RuntimeManager {

// The layout of the copies built here; a copy recorded with another shape is rebuilt.
inline constexpr int currentShape = 5;

// The copy's executable: the script that starts Claude's own with the profile's configuration.
inline constexpr char launchScriptName[] = "QuorvelLaunch";

// What "meta.json" records of a built copy; every key is optional on reading.
struct Meta {
    std::optional<int> shape;
    std::optional<QString> name;
    std::optional<QString> iconKey;
    std::optional<bool> orig;
    // The stamp of the installed Claude the copy was made from, as the build found it before it began; records of
    // earlier versions of this app have none.
    std::optional<QString> source;

    friend bool operator==(const Meta&, const Meta&) = default;
};

// "Claude " and the profile's name: the name of its app copy, of its launcher app and of their Dock tiles.
QString appName(const Profile& profile);

// Every app copy's bundle identifier starts with this, followed by the profile's short id.
inline constexpr char copyBundleIdentifierPrefix[] = "com.quorvel.profile.";
QString copyBundleIdentifier(const Profile& profile);

// Locations of a profile's copy.
QString copyFolder(const Profile& profile);
QString copyAppPath(const Profile& profile);

// Held by whoever builds or changes a profile's copy, so that two such jobs on one copy never overlap, whether they
// run on two threads of this process or in two processes.
class CopyLock final {
public:
    // Waits for the lock of the profile's copy. With createFolder the copy folder (and the folder of all copies) is
    // made first when missing, as a build needs it; without, a missing copy folder gives a lock that holds nothing,
    // since there is nothing in it to guard.
    CopyLock(const Profile& profile, bool createFolder);

private:
    std::optional<FolderLock> m_lock;
};

// Clones the installed app beside the copy under a staging name of its own, configures it and swaps it in with one
// rename, then records it: at every moment the copy's place holds either the whole old copy or the whole new one.
// Waits while another build or refresh of the same copy runs, in this process or another. Throws on failure, or when
// the installed app changed while it was copied; the old copy, if any, then stays as it was.
void build(const Profile& profile, const QString& installedApp);
// The same for a caller that holds the copy's lock already. With a time to be still, the installed app is copied
// only once nothing of it has changed for that long, as an update that writes it file by file has ended by then: the
// build waits for that, and throws when the app goes on changing for three times as long.
void build(const Profile& profile, const QString& installedApp, const CopyLock& held,
           std::chrono::milliseconds stillFor = {});

// What a build left beside a copy when it was cut off: every staging folder in the copy folders is removed, each once
// no build of its copy runs. Failures are ignored.
void removeBuildLeftovers();

// Where the build stands, for tests that cut it off between steps.
enum class BuildStep { waitingForStillness, cloned, configured, swapped, recorded };
namespace detail {
// Called at each step of every build on the building thread; an empty function removes it.
void setBuildStepHook(std::function<void(BuildStep)> hook);
} // namespace detail

// Gives the copy its identifier, launch script, profile configuration, name, icon and seal.
void configureCopy(const Profile& profile, const QString& copy, const QString& installedApp);

// Rewrites "profile.sh" when the copy folder exists; failures are ignored.
void writeProfileConfig(const Profile& profile);

// Sets the display name and the Dock icon (the badge, or Claude's own when installedApp is given).
void applyNameAndIcon(const Profile& profile, const QString& copy, const std::optional<QString>& installedApp);

// Clears extended attributes and seals the bundle ad hoc. Throws error 7 when the seal cannot be made.
void sign(const QString& copy);

// Runs a tool to its end, its output discarded; gives the exit status or -1 when it cannot be started.
int runTool(const QString& tool, const QStringList& arguments);

// Writes the copy's "Contents/Info.plist" as XML, atomically.
void writeInfoPlist(const QVariantMap& dictionary, const QString& copy);

// Records the copy in "meta.json", with the stamp of the installed Claude it was made from; failures are ignored.
void writeMeta(const Profile& profile, const std::optional<QString>& source);

// The record of the profile's copy, or none when it is missing or not a JSON object.
std::optional<Meta> readMeta(const Profile& profile);

// One text that changes whenever anything the profile's icon shows changes.
QString iconKey(const Profile& profile);

Error makeError(const QString& message);

// The text of the copy's launch script, which starts Claude's executable with the profile's configuration.
QString launchScript(const Profile& profile, const QString& claudeExecutable);

// The text of "profile.sh".
QString profileConfig(const Profile& profile);

} // namespace RuntimeManager
} // namespace quorvel
