/*
 * Builds one profile per name, with a fresh id and the folders the shared store gives for that
 * name, then hands the store the whole list in one call and saves it once.
 */
#include "bench_profiles.h"

#include "profiles/profile_store.h"

#include <QUuid>

namespace quorvel::bench {

QList<Profile> storeProfiles(const QStringList& names) {
    ProfileStore& store = ProfileStore::shared();
    QList<Profile> profiles;
    for (const QString& name : names) {
        const ProfileStore::Folders folders = store.newFolders(name);
        Profile profile;
        profile.id = QUuid::createUuid();
        profile.name = name;
        profile.desktopDir = folders.desktopDir;
        profile.codeDir = folders.codeDir;
        profiles.append(profile);
    }
    store.setProfiles(profiles);
    store.save();
    return profiles;
}

} // namespace quorvel::bench
