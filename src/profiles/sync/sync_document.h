#pragma once

#include "profiles/profile.h"
#include "profiles/profile_json.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace quorvel {

// The part of a profile that travels between machines: never its folders, its import source or anything inside
// the folders.
struct SyncProfile {
    QUuid id;
    QString name;
    ProfileColor color = ProfileColor::orange;
    QString symbol;
    bool openAtStart = false;
    QString notes;
    QList<EnvVar> env;
    ReferenceSeconds createdAt = 0;
    // Set while the profile uses a custom image.
    std::optional<double> customIconStamp;
    // Documents from older versions may lack it; this version always writes it.
    std::optional<DockIconStyle> dockIcon;

    friend bool operator==(const SyncProfile&, const SyncProfile&) = default;
};

// The five app-wide switches that travel.
struct SyncSettings {
    bool useProfileIcons = true;
    bool showInDock = true;
    bool quitProfilesWithApp = false;
    bool routeSignInLinks = true;
    bool profileShortcuts = false;

    friend bool operator==(const SyncSettings&, const SyncSettings&) = default;
};

// The one document that holds the whole profile list and the switches.
struct SyncDocument {
    // Seconds since 1 January 1970 UTC at which the document was pushed.
    double updatedAt = 0;
    QList<SyncProfile> profiles;
    SyncSettings settings;
    // Every profile removed on any machine that took part: a machine that lacks one of the profiles keeps it unless
    // it is named here. Documents from older versions have none.
    RemovedProfiles removedProfiles{};
    // The id of the machine that pushed it; empty in documents from older versions.
    QString machine{};

    friend bool operator==(const SyncDocument&, const SyncDocument&) = default;
};

SyncProfile syncProfile(const Profile& profile);

// Compact UTF-8 JSON; every number reads back as the same double. None when a number has no JSON form (not
// finite).
std::optional<QByteArray> encodeSyncDocument(const SyncDocument& document);
// Reads the document another machine wrote. Throws json::DecodeError when a required key is missing, a value has
// another JSON type, a colour or Dock-icon name is unknown or an id is not one; keys it does not know are ignored.
SyncDocument decodeSyncDocument(const QByteArray& data);

} // namespace quorvel
