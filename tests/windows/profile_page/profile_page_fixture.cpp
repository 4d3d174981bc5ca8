/*
 * Sets up a profile page model whose surroundings are all in the test's hands. The constructor
 * makes a store in a folder of its own and the applier that carries out edits; makeModel then
 * builds a page over both. Calls out of either are recorded in the fixture's lists, and questions
 * are answered from values the test has set. Background work and edits stay open until the test
 * finishes them.
 */
#include "profile_page/profile_page_fixture.h"

#include "stored_profile.h"
#include "test_home.h"

namespace quorvel::testsupport {

ProfilePageFixture::ProfilePageFixture() {
    const QString data = home() + QStringLiteral("/stores/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    dockFile = data + QStringLiteral("/com.apple.dock.plist");
    store = std::make_unique<ProfileStore>(data + QStringLiteral("/profiles.json"), data + QStringLiteral("/Profiles"),
                                           clock, recorder.hooks);
    applier = std::make_unique<ProfileEditApplier>(
        *store, timers, jobs,
        ProfileEditApplier::Steps{
            .syncShellWrappers = [this](const QList<Profile>& profiles) { wrapperSyncs.append(profiles); },
            .applyEdits =
                [this](const Profile& profile, bool running, std::function<void(const QString&, const QString&)> done) {
                    applied.append({profile, running});
                    // The edit counts as unfinished until the test calls this stored function.
                    pendingApplies.append(std::move(done));
                },
            .isRunning = [this](const QUuid& id) { return engine.running.contains(id); },
            .notice = [this](const QString& text) { notices.append(text); },
        });
}

// The applier is declared last, so it is destroyed before the store, timers and jobs it was given.
ProfilePageFixture::~ProfilePageFixture() = default;

Profile ProfilePageFixture::addProfile(const QString& name, const QList<EnvVar>& env) {
    return addStoredProfile(*store, name, env);
}

std::unique_ptr<ProfilePageModel> ProfilePageFixture::makeModel(const QUuid& id) {
    ProfilePageServices services{
        .inBackground = background.runner(),
        .folderSize =
            [this](const QString& folder) {
                measured.append(folder);
                // A folder without a scripted size yields 0.
                return sizes.value(folder);
            },
        .scanUsage =
            [this](const QString& codeDir) {
                scanned.append(codeDir);
                return usages.value(codeDir);
            },
        .checkIsolation =
            [this](const Profile& profile) {
                checked.append(profile);
                return checkResult;
            },
        .syncShellWrappers = [this](const QList<Profile>& profiles) { wrapperSyncs.append(profiles); },
        .openInTerminal = [this](const Profile& profile) { terminals.append(profile.name); },
        .revealFolder = [this](const QString& folder) { revealed.append(folder); },
        .copyText = [this](const QString& text) { copied.append(text); },
        .dockEntries =
            [this](const Profile&) {
                ++dockReads;
                return dockEntries;
            },
        .hasLauncher = [this](const Profile&) { return launcherExists; },
        .dockFile = dockFile,
    };
    // The model works with the fixture's members and its callbacks capture this, so it must be
    // destroyed before the fixture.
    return std::make_unique<ProfilePageModel>(
        id, [this] { ++onGoneCalls; }, *store, engine, emails, requests, *applier, std::move(services));
}

} // namespace quorvel::testsupport
