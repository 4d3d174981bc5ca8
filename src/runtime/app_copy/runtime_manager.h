#pragma once

#include "platform/error.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace quorvel {

struct Profile;

// A profile's own copy of the installed Claude app: "<runtimesURL>/<short id>/Claude.app" with its own bundle
// identifier, display name, icon, launch script and seal, beside its "profile.sh" and "meta.json".
namespace RuntimeManager {

// The layout of the copies built here; a copy recorded with another shape is rebuilt.
inline constexpr int currentShape = 5;

// What "meta.json" records of a built copy; every key is optional on reading.
struct Meta {
    std::optional<int> shape;
    std::optional<QString> name;
    std::optional<QString> iconKey;
    std::optional<bool> orig;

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

// Clones the installed app into a fresh copy folder, configures it and records it. Throws on failure; the record
// is written only after every step succeeded.
void build(const Profile& profile, const QString& installedApp);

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

// Records the copy in "meta.json"; failures are ignored.
void writeMeta(const Profile& profile);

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
