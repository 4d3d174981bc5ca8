#include "platform/file_ops.h"
#include "profiles/app_paths.h"
#include "runtime/app_copy/app_copy_upkeep.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/app_copy/profile_jobs.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/dock/dock_list.h"
#include "runtime/dock/dock_tiles.h"
#include "runtime/dock/profile_dock_entries.h"
#include "windows/main/profile_actions/dock_actions.h"

#include "dock_fixture.h"
#include "fake_engine_access.h"
#include "fixture_app.h"
#include "hand_over_probe.h"
#include "test_home.h"
#include "work_gate.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;

namespace {

// A tile as the Dock has it: where it points, its label and the bundle identifier it carries.
struct Tile {
    QString path;
    QString label;
    QString identifier;
    friend bool operator==(const Tile&, const Tile&) = default;
};

void PrintTo(const Tile& tile, std::ostream* out) {
    *out << tile.path.toStdString() << " [" << tile.label.toStdString() << "] " << tile.identifier.toStdString();
}

class DockActionsTest : public DockTest {
public:
    testsupport::FakeEngineAccess engine;
    ProfileJobs jobs;
    bool icons = true;
    std::optional<QString> claude;
    QStringList revealed;
    DockActions actions{engine,
                        jobs,
                        {.useProfileIcons = [this] { return icons; },
                         .claudeApp = [this] { return claude; },
                         .reveal = [this](const QString& path) { revealed.append(path); },
                         .profile = [this](const QUuid& id) -> std::optional<Profile> {
                             if (id == profile.id)
                                 return stored ? std::optional(profile) : std::nullopt;
                             return others.contains(id) ? std::optional(others.value(id)) : std::nullopt;
                         }}};
    // Whether the profile is still stored; a removal clears it.
    bool stored = true;
    // The other profiles stored.
    QHash<QUuid, Profile> others;
    int writes = 0;
    Profile profile;
    QString installed;
    QString safari = u"/Applications/Safari.app"_s;
    QString notes = u"/Applications/Notes.app"_s;

    void SetUp() override {
        DockTest::SetUp();
        setDockReadBackHook([this] { ++writes; });
        installed = testsupport::makeFixtureApp(home() + u"/Installed"_s);
        profile.id = QUuid::createUuid();
        profile.name = u"Work/Home"_s;
        profile.desktopDir = home() + u"/work/desktop"_s;
        profile.codeDir = home() + u"/work/code"_s;
    }

    // Waits until every action asked for has ended; the copy behind "Add to Dock" is built in the background.
    void settle() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !actions.busy(); }, 60000));
    }

    QString copy() const { return RuntimeManager::copyAppPath(profile); }
    QString launcher() const { return launcherPath(profile); }

    static QList<Tile> tilesOnDisk() {
        QList<Tile> tiles;
        for (const QVariant& tile : dockOnDisk()) {
            const QVariantMap data = tile.toMap().value(u"tile-data"_s).toMap();
            tiles.append({normalizedDockPath(dockTilePath(tile).value_or(QString())),
                          data.value(u"file-label"_s).toString(), data.value(u"bundle-identifier"_s).toString()});
        }
        return tiles;
    }
    Tile foreign(const QString& path) const { return {normalizedDockPath(path), QFileInfo(path).baseName(), {}}; }
};

TEST_F(DockActionsTest, AddingPinsTheAppCopyOrTheLauncherAsTheSwitchAndClaudeSay) {
    const QString copyAdded = u"Added “Work/Home” to the Dock. It opens this profile and shows as one Dock icon while "
                              u"running. Keep Quorvel running."_s;
    const QString launcherAdded =
        u"Added “Work/Home” launcher to the Dock (turn on profile icons in Settings for a single Dock icon)."_s;
    const QString unreadable = u"Quorvel could not read your Dock safely, so it changed nothing. Drag the app into the "
                               u"Dock yourself, or try again."_s;
    struct Case {
        const char* what;
        bool icons;
        bool claude;
        // Sets the Dock and the profile's apps up; gives the tiles expected afterwards.
        std::function<QList<Tile>(DockActionsTest&)> arrange;
        QString notice;
        int writes;
    };
    const QString copyId = u"com.quorvel.profile."_s + paths::shortId(profile.id);
    const Case cases[] = {
        {"icons on, Claude installed", true, true,
         [&](DockActionsTest& t) {
             writeDock({foreignTile(safari, u"Safari"_s)});
             return QList<Tile>{t.foreign(safari), {normalizedDockPath(t.copy()), u"Claude Work/Home"_s, copyId}};
         },
         copyAdded, 1},
        {"icons off", false, true,
         [&](DockActionsTest& t) {
             writeDock({foreignTile(safari, u"Safari"_s)});
             return QList<Tile>{
                 t.foreign(safari),
                 {normalizedDockPath(t.launcher()), u"Claude Work/Home"_s, launcherBundleIdentifier(t.profile)}};
         },
         launcherAdded, 1},
        {"icons on, no Claude installed", true, false,
         [&](DockActionsTest& t) {
             writeDock({foreignTile(safari, u"Safari"_s)});
             return QList<Tile>{
                 t.foreign(safari),
                 {normalizedDockPath(t.launcher()), u"Claude Work/Home"_s, launcherBundleIdentifier(t.profile)}};
         },
         launcherAdded, 1},
        {"the launcher's tile gives its place to the copy", true, true,
         [&](DockActionsTest& t) {
             createLauncher(t.profile);
             writeDock({foreignTile(safari, u"Safari"_s), foreignTile(t.launcher(), u"Old label"_s),
                        foreignTile(notes, u"Notes"_s)});
             return QList<Tile>{
                 t.foreign(safari), {normalizedDockPath(t.copy()), u"Claude Work/Home"_s, copyId}, t.foreign(notes)};
         },
         copyAdded, 1},
        {"a launcher pinned under an earlier name stays; the copy is added", true, true,
         [&](DockActionsTest& t) {
             createLauncher(t.profile);
             const QString earlier = paths::launchersURL() + u"/Claude Old.app"_s;
             files::moveItem(t.launcher(), earlier);
             writeDock({foreignTile(earlier, u"Claude Old"_s)});
             return QList<Tile>{t.foreign(earlier), {normalizedDockPath(t.copy()), u"Claude Work/Home"_s, copyId}};
         },
         copyAdded, 1},
        {"the copy already pinned: nothing written", true, true,
         [&](DockActionsTest& t) {
             writeDock({foreignTile(safari, u"Safari"_s), foreignTile(t.copy(), u"Claude Work/Home"_s)});
             return QList<Tile>{t.foreign(safari), {normalizedDockPath(t.copy()), u"Claude Work/Home"_s, {}}};
         },
         copyAdded, 0},
        {"a Dock whose list reads empty", true, true,
         [&](DockActionsTest&) {
             writeDock({});
             return QList<Tile>{};
         },
         unreadable, 0},
        {"a Dock file that is not a property list", false, true,
         [&](DockActionsTest&) {
             testsupport::writeFile(dockPlistPath(), "not a property list");
             return QList<Tile>{};
         },
         unreadable, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files::tryRemoveItem(paths::launchersURL());
        files::tryRemoveItem(paths::runtimesURL());
        icons = c.icons;
        claude = c.claude ? std::optional<QString>(installed) : std::nullopt;
        const QList<Tile> expected = c.arrange(*this);
        writes = 0;
        engine.notices.clear();
        const int tick = actions.dockTick();

        actions.addToDock(profile);
        settle();

        EXPECT_EQ(engine.notices, QStringList{c.notice});
        EXPECT_EQ(tilesOnDisk(), expected);
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(actions.dockTick(), tick + 1);
        EXPECT_FALSE(actions.launcherMade());
    }
}

TEST_F(DockActionsTest, AnAppCopyThatCannotBeMadeChangesNothing) {
    writeDock({foreignTile(safari, u"Safari"_s)});
    claude = home() + u"/Nowhere/Claude.app"_s;

    actions.addToDock(profile);
    settle();

    ASSERT_EQ(engine.notices.size(), 1);
    EXPECT_EQ(engine.notices[0],
              u"Couldn't add to Dock: ~/Nowhere/Claude.app: "_s + QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(actions.dockTick(), 0);
    EXPECT_EQ(tilesOnDisk(), QList<Tile>{foreign(safari)});

    // Removed while its copy was being made: nothing is said of a profile that is gone.
    actions.addToDock(profile);
    stored = false;
    settle();
    EXPECT_EQ(engine.notices.size(), 1);
    EXPECT_FALSE(actions.busy());
}

TEST_F(DockActionsTest, RemovingTakesOutTheCopyAndTheLauncherOneWriteEach) {
    createLauncher(profile);
    RuntimeManager::ensureRuntime(profile, installed, false);
    writeDock({foreignTile(copy(), u"Claude Work/Home"_s), foreignTile(safari, u"Safari"_s),
               foreignTile(launcher(), u"Claude Work/Home"_s)});
    EXPECT_EQ(dockEntries(profile), (QStringList{copy(), launcher()}));

    actions.removeFromDock(profile);

    EXPECT_EQ(tilesOnDisk(), QList<Tile>{foreign(safari)});
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(dockEntries(profile).isEmpty());
    EXPECT_EQ(actions.dockTick(), 1);
    EXPECT_EQ(engine.notices, QStringList{u"Removed “Work/Home” from the Dock."_s});

    actions.removeFromDock(profile);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(actions.dockTick(), 2);
    EXPECT_EQ(engine.lastNotice(), u"Removed “Work/Home” from the Dock."_s);
}

TEST_F(DockActionsTest, ARemovalTheDockRefusesIsReportedAsSuch) {
    createLauncher(profile);
    // The profile's launcher is the Dock's only tile: taking it out would leave an empty list, which is never written.
    writeDock({foreignTile(launcher(), u"Claude Work/Home"_s)});

    actions.removeFromDock(profile);

    EXPECT_EQ(tilesOnDisk(), (QList<Tile>{{normalizedDockPath(launcher()), u"Claude Work/Home"_s, {}}}));
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(actions.dockTick(), 1);
    EXPECT_EQ(engine.notices, QStringList{u"Quorvel could not change your Dock safely, so “Work/Home” is still in it. "
                                          u"Remove it from the Dock yourself, or try again."_s});
}

TEST_F(DockActionsTest, ALauncherIsWrittenAndShownWithoutTouchingTheDock) {
    writeDock({foreignTile(safari, u"Safari"_s)});

    actions.createLauncher(profile);

    EXPECT_EQ(engine.notices, QStringList{u"Launcher created. Drag it to your Dock."_s});
    EXPECT_EQ(revealed, QStringList{paths::launchersURL() + u"/Claude Work-Home.app"_s});
    EXPECT_TRUE(hasLauncher(profile));
    EXPECT_TRUE(actions.launcherMade());
    EXPECT_EQ(actions.dockTick(), 0);
    EXPECT_EQ(writes, 0);
}

TEST_F(DockActionsTest, ALauncherThatCannotBeWrittenIsReported) {
    // A file where the launchers folder belongs.
    testsupport::writeFile(paths::launchersURL(), "in the way");

    actions.createLauncher(profile);

    ASSERT_EQ(engine.notices.size(), 1);
    // Named by the launcher it would have been, from the home folder, never by the folder it was staged in.
    EXPECT_EQ(engine.notices[0], u"Couldn't create launcher: ~/Applications/Quorvel Profiles/Claude Work-Home.app: "_s +
                                     QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    EXPECT_FALSE(actions.launcherMade());
    EXPECT_TRUE(revealed.isEmpty());
}

// The launcher's tile stays the profile's after the launcher is gone (deleted by hand, or moved away by a write that
// was cut off): the page offers to remove it, not to add a second one, and removing takes it out.
TEST_F(DockActionsTest, ATileWhoseLauncherIsGoneIsTheProfilesAndIsRemoved) {
    icons = false;
    writeDock({foreignTile(safari, u"Safari"_s)});
    actions.addToDock(profile);
    settle();
    const QString pinned = launcher();
    files::removeItem(pinned);
    ASSERT_FALSE(hasLauncher(profile));
    EXPECT_EQ(dockEntries(profile), QStringList{pinned});

    profile.name = u"Renamed"_s;
    EXPECT_EQ(dockEntries(profile), QStringList{pinned});
    actions.removeFromDock(profile);
    EXPECT_EQ(tilesOnDisk(), QList<Tile>{foreign(safari)});
    EXPECT_TRUE(dockEntries(profile).isEmpty());
    EXPECT_EQ(engine.lastNotice(), u"Removed “Renamed” from the Dock."_s);
}

// A launcher whose entry in the application menu cannot be written is still made, and the user hears that only the
// entry failed.
TEST_F(DockActionsTest, AMenuEntryThatCannotBeWrittenIsToldApartFromTheLauncher) {
    icons = false;
    writeDock({foreignTile(safari, u"Safari"_s)});
    testsupport::writeFile(home() + u"/.local/share/applications"_s, "in the way");
    const QString entryFailed = u" Its entry in the application menu couldn't be written: "_s;

    actions.createLauncher(profile);
    ASSERT_EQ(engine.notices.size(), 1);
    EXPECT_TRUE(engine.notices[0].startsWith(u"Launcher created. Drag it to your Dock."_s + entryFailed))
        << engine.notices[0].toStdString();
    EXPECT_TRUE(hasLauncher(profile));
    EXPECT_EQ(revealed, QStringList{launcher()});
    EXPECT_TRUE(actions.launcherMade());

    actions.addToDock(profile);
    settle();
    ASSERT_EQ(engine.notices.size(), 2);
    EXPECT_TRUE(engine.notices[1].startsWith(u"Added “Work/Home” launcher to the Dock (turn on profile icons in "
                                             u"Settings for a single Dock icon)."_s +
                                             entryFailed))
        << engine.notices[1].toStdString();
    EXPECT_EQ(dockEntries(profile), QStringList{launcher()});
}

// Each action is one of the profile's jobs: while another runs (an apply of its edits), the action waits for it,
// then runs on the Dock and launcher as that job left them. Another profile's actions do not wait.
TEST_F(DockActionsTest, ActionsWaitForTheProfilesRunningJob) {
    icons = false;
    writeDock({foreignTile(safari, u"Safari"_s)});
    std::function<void()> applyFinished;
    jobs.run(profile.id, [&](std::function<void()> finished) { applyFinished = std::move(finished); });

    actions.createLauncher(profile);
    actions.addToDock(profile);
    EXPECT_FALSE(hasLauncher(profile));
    EXPECT_TRUE(engine.notices.isEmpty());
    EXPECT_EQ(actions.dockTick(), 0);

    Profile other = profile;
    other.id = QUuid::createUuid();
    other.name = u"Other"_s;
    others.insert(other.id, other);
    actions.createLauncher(other);
    EXPECT_TRUE(hasLauncher(other));

    applyFinished();
    settle();
    EXPECT_TRUE(hasLauncher(profile));
    EXPECT_EQ(dockEntries(profile), QStringList{launcher()});
    EXPECT_EQ(actions.dockTick(), 1);
    EXPECT_EQ(engine.lastNotice(),
              u"Added “Work/Home” launcher to the Dock (turn on profile icons in Settings for a single Dock icon)."_s);
}

// The copy "Add to Dock" pins is built away from the interface: while its build is held, the app still answers a
// hand-over and keeps its link, and the button stays busy; a second click meanwhile is the same request. Once the
// build goes on, the copy is pinned once.
TEST_F(DockActionsTest, TheCopyIsBuiltWhileTheAppAnswers) {
    writeDock({foreignTile(safari, u"Safari"_s)});
    claude = installed;
    testsupport::WorkGate gate;
    RuntimeManager::detail::setBuildStepHook([&](RuntimeManager::BuildStep step) {
        if (step == RuntimeManager::BuildStep::cloned)
            gate.pass();
    });
    testsupport::HandOverProbe probe;
    QSignalSpy busy(&actions, &DockActions::busyChanged);

    actions.addToDock(profile);
    actions.addToDock(profile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.arrivals() == 1; }, 60000));
    EXPECT_TRUE(actions.busy());
    EXPECT_TRUE(probe.handOver(u"quorvel://open?profile=held"_s));
    EXPECT_EQ(probe.received(), QStringList{u"quorvel://open?profile=held"_s});
    EXPECT_TRUE(engine.notices.isEmpty());

    gate.open();
    settle();
    RuntimeManager::detail::setBuildStepHook({});
    EXPECT_FALSE(gate.waitedOut());
    EXPECT_EQ(gate.arrivals(), 1);
    EXPECT_EQ(busy.size(), 2);
    EXPECT_EQ(engine.notices.size(), 1);
    EXPECT_EQ(tilesOnDisk(), (QList<Tile>{foreign(safari),
                                          {normalizedDockPath(copy()), u"Claude Work/Home"_s,
                                           RuntimeManager::copyBundleIdentifier(profile)}}));
}

// Where the Dock cannot be read, no copy is built for it: the user hears so at once.
TEST_F(DockActionsTest, NoCopyIsBuiltForADockThatCannotBeRead) {
    testsupport::writeFile(dockPlistPath(), "not a property list");
    claude = installed;
    int builds = 0;
    RuntimeManager::detail::setBuildStepHook([&](RuntimeManager::BuildStep) { ++builds; });

    actions.addToDock(profile);
    settle();
    RuntimeManager::detail::setBuildStepHook({});

    EXPECT_EQ(builds, 0);
    EXPECT_FALSE(files::exists(copy()));
    EXPECT_EQ(engine.notices, QStringList{u"Quorvel could not read your Dock safely, so it changed nothing. Drag the "
                                          u"app into the Dock yourself, or try again."_s});
}

// A profile removed while its Dock action waits behind another of its jobs gets no copy and no tile, and nobody is
// told of an action on a profile that is gone.
TEST_F(DockActionsTest, AnActionWaitingForARemovedProfileDoesNothing) {
    writeDock({foreignTile(safari, u"Safari"_s)});
    claude = installed;
    std::function<void()> applyFinished;
    jobs.run(profile.id, [&](std::function<void()> finished) { applyFinished = std::move(finished); });
    actions.addToDock(profile);
    EXPECT_TRUE(actions.busy());

    stored = false;
    applyFinished();
    settle();

    EXPECT_FALSE(files::exists(copy()));
    EXPECT_FALSE(files::exists(launcher()));
    EXPECT_EQ(tilesOnDisk(), QList<Tile>{foreign(safari)});
    EXPECT_TRUE(engine.notices.isEmpty());
}

} // namespace
