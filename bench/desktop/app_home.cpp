#include "app_home.h"

#include "fixture_app.h"

#include "profiles/profile_store.h"

namespace quorvel::bench {

void prepareAppHome(const QString& home) {
    testsupport::makeFixtureApp(home + QStringLiteral("/Applications"));
    ProfileStore& store = ProfileStore::shared();
    QList<Profile> profiles;
    for (const QString& name : {QStringLiteral("Work"), QStringLiteral("Home"), QStringLiteral("Client")}) {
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
}

} // namespace quorvel::bench
