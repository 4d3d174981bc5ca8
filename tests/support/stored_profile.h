#pragma once

#include "profiles/profile_store.h"

namespace quorvel::testsupport {

// Appends a profile with that name, fresh folders of the store's and the variables to the store, saves it and
// gives the profile.
inline Profile addStoredProfile(ProfileStore& store, const QString& name, const QList<EnvVar>& env = {}) {
    const ProfileStore::Folders folders = store.newFolders(name);
    Profile profile;
    profile.id = QUuid::createUuid();
    profile.name = name;
    profile.desktopDir = folders.desktopDir;
    profile.codeDir = folders.codeDir;
    profile.env = env;
    QList<Profile> profiles = store.profiles();
    profiles.append(profile);
    store.setProfiles(profiles);
    store.save();
    return profile;
}

} // namespace quorvel::testsupport
