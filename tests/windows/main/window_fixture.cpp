/*
 * Fills the store with profiles for window tests and bundles the fixture's objects into the
 * services a root view needs. Actions that would leave the window are replaced by lines appended
 * to calls, which tests can compare.
 */
#include "window_fixture.h"

#include "platform/file_ops.h"

namespace quorvel::testsupport {

Profile WindowFixture::addProfile(const QString& name, ProfileColor color, const QString& symbol) {
    Profile profile;
    profile.id = QUuid::createUuid();
    profile.name = name;
    profile.color = color;
    profile.symbol = symbol;
    const ProfileStore::Folders folders = store.newFolders(name);
    profile.desktopDir = folders.desktopDir;
    profile.codeDir = folders.codeDir;
    files::createFolders(profile.desktopDir);
    files::createFolders(profile.codeDir);
    // Appending keeps rows in the order of the addProfile calls.
    store.setProfiles(store.profiles() << profile);
    store.save();
    return profile;
}

RootViewServices WindowFixture::services() {
    // The callbacks capture this, so the fixture must outlive the result. The version is read when
    // asked for, so a test can still change it afterwards.
    return {
        .store = store,
        .data = data,
        .runner = runner,
        .emails = emails,
        .notices = notices,
        .requests = requests,
        .defaults = defaults,
        .desktop = desktop,
        .timers = timers,
        .openInTerminal = [this](const Profile& profile) { calls.append(QStringLiteral("terminal ") + profile.name); },
        .openSettings = [this] { calls.append(QStringLiteral("settings")); },
        .installedClaudeVersion = [this] { return installedClaude; },
        .syncShellWrappers =
            [this](const QList<Profile>& profiles) {
                QStringList names;
                for (const Profile& profile : profiles)
                    names.append(profile.name);
                calls.append(QStringLiteral("wrappers ") + names.join(u','));
            },
        .applyEdits =
            [this](const Profile& profile, bool running) {
                // Passing both values to one arg call keeps a "%2" inside a profile name from
                // being replaced. A running profile Work gives "edits Work running".
                calls.append(QStringLiteral("edits %1 %2")
                                 .arg(profile.name, running ? QStringLiteral("running") : QStringLiteral("closed")));
            },
    };
}

} // namespace quorvel::testsupport
