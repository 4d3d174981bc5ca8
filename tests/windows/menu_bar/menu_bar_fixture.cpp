/*
 * Builds the world a menu bar test runs in and fills it with profiles. The constructor makes a
 * store in a folder of its own, then a model over that store and the fixture's fakes, with outside
 * actions that write to a list instead of opening anything. Profiles added later go through the
 * same store, which is how the model comes to see them.
 */
#include "menu_bar/menu_bar_fixture.h"

#include "test_home.h"

namespace quorvel::testsupport {

MenuBarFixture::MenuBarFixture() {
    // A store of its own, so that fixtures in one process do not share profiles.
    const QString data = home() + QStringLiteral("/stores/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    store = std::make_unique<ProfileStore>(data + QStringLiteral("/profiles.json"), data + QStringLiteral("/Profiles"),
                                           clock, recorder.hooks);
    // The store is dereferenced here, so it has to be made first. The callbacks capture this, so
    // the fixture must stay where it was built.
    model = std::make_unique<MenuBarModel>(
        *store, runner, keepAwake, emails,
        MenuBarActions{
            .openInTerminal =
                [this](const Profile& profile) { actions.append(QStringLiteral("terminal ") + profile.name); },
            .openMainWindow = [this] { actions.append(QStringLiteral("main window")); },
            .openSettings = [this] { actions.append(QStringLiteral("settings")); },
            .quitApp = [this] { actions.append(QStringLiteral("quit app")); },
        });
}

QList<Profile> MenuBarFixture::addProfiles(const QStringList& names) {
    static const QList<ProfileColor> colors = allProfileColors();
    static const QStringList symbols{
        QString(), QStringLiteral("briefcase.fill"), QStringLiteral("house.fill"), QStringLiteral("flask.fill"),
        QString(), QStringLiteral("star.fill")};
    QList<Profile> profiles = store->profiles();
    for (const QString& name : names) {
        Profile profile;
        profile.id = QUuid::createUuid();
        profile.name = name;
        // The list grows with each append, so colours and symbols continue across calls: a seventh
        // profile has 6 % 6 = 0 and gets the empty symbol again.
        profile.color = colors[profiles.size() % colors.size()];
        profile.symbol = symbols[profiles.size() % symbols.size()];
        const ProfileStore::Folders folders = store->newFolders(name);
        profile.desktopDir = folders.desktopDir;
        profile.codeDir = folders.codeDir;
        profiles.append(profile);
    }
    store->setProfiles(profiles);
    store->save();
    // Read back from the store, so callers get the profiles as it holds them.
    return store->profiles().mid(store->profiles().size() - names.size());
}

} // namespace quorvel::testsupport
