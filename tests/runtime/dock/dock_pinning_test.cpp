/*
 * Checks pinning, replacing, unpinning and relabelling of Dock tiles, each of which should change
 * the list with one write or not at all. DockPinningTest starts from a known Dock and detects
 * writes by their backups and restarts; DockLabelsTest adds two profiles with fixed ids. Most
 * tests build the whole expected list and compare it with the one on disk, so a moved tile or a
 * lost key shows as well as a wrong one.
 */
#include "dock_fixture.h"

#include "profiles/app_paths.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/dock/dock_pinning.h"
#include "runtime/dock/dock_restart.h"
#include "runtime/dock/dock_tiles.h"

#include "file_size_limit.h"
#include "test_home.h"

#include <QFile>

using namespace quorvel;

namespace {

const QString finder = QStringLiteral("/System/Applications/Finder.app");
const QString mail = QStringLiteral("/System/Applications/Mail.app");
const QString notes = QStringLiteral("/System/Applications/Notes.app");

// A tile that has no app path. Code matching tiles by path has to pass over it and keep it.
QVariantMap spacer() {
    return {{QStringLiteral("tile-type"), QStringLiteral("spacer-tile")},
            {QStringLiteral("tile-data"), QVariantMap{}},
            {QStringLiteral("GUID"), qlonglong(99)}};
}

// The id is random, so this suits only tests where no tile belongs to the profile.
Profile profileNamed(const QString& name) {
    Profile profile;
    profile.id = QUuid::createUuid();
    profile.name = name;
    return profile;
}

// The Dock as most tests find it: three apps and a spacer, each with keys of the Dock's own.
QVariantList startingDock() {
    // Mail is at index 1, which the replace test counts on, and the spacer lies between apps so
    // that a change has to work around it.
    return {DockTest::foreignTile(finder, QStringLiteral("Finder")),
            DockTest::foreignTile(mail, QStringLiteral("Mail")), spacer(),
            DockTest::foreignTile(notes, QStringLiteral("Notes"))};
}

// Watches for writes: every write backs up the list first and restarts the Dock after.
class DockPinningTest : public DockTest {
protected:
    void SetUp() override {
        DockTest::SetUp();
        // Writes the file directly, which makes no backup and no restart, so both counts start at
        // zero for the test.
        writeDock(startingDock());
        m_restarts = dockRestartCount();
    }
    int restarts() const { return dockRestartCount() - m_restarts; }
    // Counting backups stands in for counting writes. That holds only up to ten, where pruning
    // begins, and only if the list was not empty before the write, since an empty list isn't
    // backed up.
    qsizetype writes() const { return backupNames().size(); }
    // The list alone would not show a write that put the same tiles back, so the backups and
    // restarts are checked too.
    void expectNothingWritten(const QVariantList& dock) {
        EXPECT_EQ(dockOnDisk(), dock);
        EXPECT_EQ(writes(), 0);
        EXPECT_EQ(restarts(), 0);
    }

    int m_restarts = 0;
};

TEST_F(DockPinningTest, PinAppendsOneTileAndKeepsEverythingElse) {
    const QString app = testsupport::home() + QStringLiteral("/Applications/Quorvel Profiles/Claude Work.app");
    EXPECT_FALSE(isPinnedInDock(app));
    EXPECT_TRUE(pinToDock(app, QStringLiteral("Claude Work"), std::nullopt));

    QVariantList expected = startingDock();
    // Built with the same helper as the code uses, so this checks where the tile goes and what is
    // kept, not the tile's own keys.
    expected.append(dockFileTile(app, QStringLiteral("Claude Work"), std::nullopt));
    EXPECT_EQ(dockOnDisk(), expected);
    EXPECT_EQ(dockDomainOnDisk().value(QStringLiteral("orientation")).toString(), QStringLiteral("bottom"));
    EXPECT_TRUE(isPinnedInDock(app));
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(restarts(), 1);
    // The backup holds the list from before the pin, without the new tile.
    EXPECT_EQ(backupContent(backupNames().first()), startingDock());
}

TEST_F(DockPinningTest, AnAppReachedThroughALinkOrTildeIsAlreadyPinned) {
    const QString home = testsupport::home();
    const QString real = home + QStringLiteral("/Applications/Quorvel Profiles/Claude Work.app");
    // The app has to exist for a path through the link to be resolved to it.
    testsupport::makeFolder(real);
    ASSERT_TRUE(QFile::link(home + QStringLiteral("/Applications"), home + QStringLiteral("/Apps")));
    QVariantList dock = startingDock();
    dock.append(foreignTile(real, QStringLiteral("Claude Work")));
    writeDock(dock);

    // Four spellings of one folder: plain, with a closing slash, from the tilde, and through the
    // link, where Apps leads to Applications.
    for (const QString& form : {real, real + u'/', QStringLiteral("~/Applications/Quorvel Profiles/Claude Work.app"),
                                home + QStringLiteral("/Apps/Quorvel Profiles/Claude Work.app")}) {
        EXPECT_TRUE(isPinnedInDock(form)) << form.toStdString();
        // True means that the app is in the Dock, not that anything was changed.
        EXPECT_TRUE(pinToDock(form, QStringLiteral("Claude Work"), std::nullopt)) << form.toStdString();
    }
    expectNothingWritten(dock);
}

TEST_F(DockPinningTest, NothingIsWrittenOverAnUnsafeRead) {
    const struct {
        const char* name;
        std::function<void()> prepare;
    } cases[] = {
        {"no file", [] { QFile::remove(dockPlistPath()); }},
        {"empty list", [] { writeDock({}); }},
        {"list holding a string",
         [] {
             // The string comes second, after a map, so looking at the first tile alone would not
             // find it.
             writeDock({QVariantMap{}, QStringLiteral("x")});
         }},
        {"unreadable file", [] { testsupport::writeFile(dockPlistPath(), "garbage"); }},
    };
    const QString app = QStringLiteral("/Applications/New.app");
    for (const auto& c : cases) {
        c.prepare();
        // A missing file counts as empty bytes here and after the calls, so a file created with
        // any content would show as a difference.
        const QByteArray before = QFile::exists(dockPlistPath()) ? testsupport::readFile(dockPlistPath()) : "";
        EXPECT_FALSE(pinToDock(app, QStringLiteral("New"), std::nullopt)) << c.name;
        EXPECT_FALSE(replaceDockPin(mail, app, QStringLiteral("New"), std::nullopt)) << c.name;
        // The results of these three calls are not looked at; the comparison of the file below
        // covers them.
        unpinFromDock({mail});
        refreshDockLabels({profileNamed(QStringLiteral("Work"))});
        replaceDockPinAndRefreshLabels(mail, app, QStringLiteral("New"), {profileNamed(QStringLiteral("Work"))});
        // The bytes are needed besides the backup count: a write over an empty list makes no
        // backup and would go unseen by writes().
        EXPECT_EQ(QFile::exists(dockPlistPath()) ? testsupport::readFile(dockPlistPath()) : "", before) << c.name;
        EXPECT_EQ(writes(), 0) << c.name;
        EXPECT_EQ(restarts(), 0) << c.name;
    }
}

TEST_F(DockPinningTest, ReplaceKeepsThePlaceAndEveryOtherTile) {
    const QString copy = QStringLiteral("/Users/ann/Runtimes.noindex/3f2a9c1b/Claude.app");
    EXPECT_TRUE(
        replaceDockPin(mail, copy, QStringLiteral("Claude Work"), QStringLiteral("com.quorvel.profile.3f2a9c1b")));

    QVariantList expected = startingDock();
    // The new tile is built from the copy's details alone and takes nothing over from Mail's tile
    // but its place.
    expected[1] = dockFileTile(copy, QStringLiteral("Claude Work"), QStringLiteral("com.quorvel.profile.3f2a9c1b"));
    EXPECT_EQ(dockOnDisk(), expected);
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(restarts(), 1);
}

TEST_F(DockPinningTest, ReplacingAnUnpinnedAppAppendsWithoutABundleIdentifier) {
    const QString copy = QStringLiteral("/Users/ann/Runtimes.noindex/3f2a9c1b/Claude.app");
    EXPECT_TRUE(replaceDockPin(QStringLiteral("/Applications/Gone.app"), copy, QStringLiteral("Claude Work"),
                               QStringLiteral("com.quorvel.profile.3f2a9c1b")));

    QVariantList expected = startingDock();
    // The identifier passed in is dropped when there is no tile to replace: the app is added as an
    // ordinary pin would add it.
    expected.append(dockFileTile(copy, QStringLiteral("Claude Work"), std::nullopt));
    EXPECT_EQ(dockOnDisk(), expected);
    EXPECT_EQ(restarts(), 1);
}

TEST_F(DockPinningTest, UnpinDropsEveryMatchingTileInOrder) {
    const QString home = testsupport::home();
    const QString launcher = home + QStringLiteral("/Applications/Quorvel Profiles/Claude Work.app");
    testsupport::makeFolder(launcher);
    ASSERT_TRUE(QFile::link(home + QStringLiteral("/Applications"), home + QStringLiteral("/Apps")));
    QVariantList dock = startingDock();
    // Puts one matching tile in the middle and one at the end, under different labels, so that
    // matching goes by path and doesn't stop at the first hit.
    dock.insert(1, foreignTile(launcher, QStringLiteral("Claude Work")));
    dock.append(foreignTile(launcher, QStringLiteral("Claude Work again")));
    writeDock(dock);

    // One path matches nothing, one matches both launcher tiles through the link, and one matches
    // Notes. Three of the six tiles go, and the rest keep their order in a single write.
    unpinFromDock({QStringLiteral("/Applications/Other.app"),
                   home + QStringLiteral("/Apps/Quorvel Profiles/Claude Work.app"), notes});
    EXPECT_EQ(dockOnDisk(), (QVariantList{foreignTile(finder, QStringLiteral("Finder")),
                                          foreignTile(mail, QStringLiteral("Mail")), spacer()}));
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(restarts(), 1);
}

TEST_F(DockPinningTest, UnpinningWhatIsNotThereWritesNothing) {
    unpinFromDock({QStringLiteral("/Applications/Other.app")});
    // No paths at all must not count as a change either.
    unpinFromDock({});
    expectNothingWritten(startingDock());
}

TEST_F(DockPinningTest, UnpinningTheLastTileLeavesTheDockAsItWas) {
    const QString launcher = QStringLiteral("/Applications/Quorvel Profiles/Claude Work.app");
    const QVariantList onlyTile{foreignTile(launcher, QStringLiteral("Claude Work"))};
    writeDock(onlyTile);

    // Dropping the only tile would leave an empty list, which the pinning functions refuse to
    // write over, so no app could be pinned afterwards. The call reports false and keeps the tile.
    EXPECT_FALSE(unpinFromDock({launcher}));
    expectNothingWritten(onlyTile);
    // The list is still one that can be changed.
    EXPECT_TRUE(pinToDock(mail, QStringLiteral("Mail"), std::nullopt));
    EXPECT_EQ(dockOnDisk().size(), 2);
}

class DockLabelsTest : public DockPinningTest {
protected:
    void SetUp() override {
        DockPinningTest::SetUp();
        // The first eight digits, in lower case, are the short id found in the expected
        // identifiers: 3f2a9c1b.
        profile.id = QUuid(QStringLiteral("{3F2A9C1B-0000-4000-8000-000000000001}"));
        // The slash and the colon can't stay in the launcher's file name, which becomes "Claude
        // A-B- test.app", while the label keeps "Claude A/B: test". A mix-up of the two forms
        // therefore fails a test.
        profile.name = QStringLiteral("A/B: test");
        other.id = QUuid(QStringLiteral("{77777777-0000-4000-8000-000000000002}"));
        other.name = QStringLiteral("Home");
    }
    // The path is made from the id and not the name, so a tile for the copy still matches after
    // the profile is renamed.
    QString copyPath(const Profile& p) const {
        return paths::runtimesURL() + u'/' + paths::shortId(p.id) + QStringLiteral("/Claude.app");
    }

    Profile profile;
    Profile other;
};

TEST_F(DockLabelsTest, StaleLabelsAreMendedInPlaceWithOneWrite) {
    const QString launcher = paths::launchersURL() + QStringLiteral("/Claude A-B- test.app");
    QVariantMap copyTile = foreignTile(copyPath(profile), QStringLiteral("Claude Old"));
    QVariantMap launcherTile = foreignTile(launcher, QStringLiteral("Claude Old"));
    const QVariantMap otherTile = DockTest::foreignTile(copyPath(other), QStringLiteral("Claude Home"));
    // foreignTile sets no identifier, so it is added by hand to make a tile that is already right
    // and must come out unchanged.
    QVariantMap otherData = otherTile.value(QStringLiteral("tile-data")).toMap();
    otherData.insert(QStringLiteral("bundle-identifier"), QStringLiteral("com.quorvel.profile.77777777"));
    QVariantMap currentOther = otherTile;
    currentOther.insert(QStringLiteral("tile-data"), otherData);
    const QVariantList dock{foreignTile(finder, QStringLiteral("Finder")), copyTile, spacer(), launcherTile,
                            currentOther};
    writeDock(dock);

    refreshDockLabels({profile, other});

    // Only the label and the identifier of the two stale tiles change; the keys the Dock added
    // stay as they were.
    QVariantList expected = dock;
    QVariantMap copyData = copyTile.value(QStringLiteral("tile-data")).toMap();
    copyData.insert(QStringLiteral("file-label"), QStringLiteral("Claude A/B: test"));
    copyData.insert(QStringLiteral("bundle-identifier"), QStringLiteral("com.quorvel.profile.3f2a9c1b"));
    copyTile.insert(QStringLiteral("tile-data"), copyData);
    expected[1] = copyTile;
    QVariantMap launcherData = launcherTile.value(QStringLiteral("tile-data")).toMap();
    launcherData.insert(QStringLiteral("file-label"), QStringLiteral("Claude A/B: test"));
    // A launcher has an identifier of its own, different from that of the profile's app copy,
    // though both tiles get the same label.
    launcherData.insert(QStringLiteral("bundle-identifier"), QStringLiteral("com.quorvel.app.launcher.3f2a9c1b"));
    launcherTile.insert(QStringLiteral("tile-data"), launcherData);
    expected[3] = launcherTile;
    EXPECT_EQ(dockOnDisk(), expected);
    // Two tiles were mended, yet the Dock is written and restarted once.
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(restarts(), 1);
    EXPECT_EQ(backupContent(backupNames().first()), dock);

    // A second run finds nothing stale and must not restart the Dock again. The same goes for a
    // run without profiles.
    refreshDockLabels({profile, other});
    refreshDockLabels({});
    EXPECT_EQ(dockOnDisk(), expected);
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(restarts(), 1);
}

// Both writes keep the number of tiles, so a read-back of the old list cannot tell them from a write that took.
TEST_F(DockLabelsTest, AWriteThePreferencesRefuseIsNotReportedAsDone) {
    const QVariantList dock{foreignTile(finder, QStringLiteral("Finder")), foreignTile(mail, QStringLiteral("Mail")),
                            foreignTile(copyPath(profile), QStringLiteral("Claude Old"))};
    writeDock(dock);
    const QByteArray before = testsupport::readFile(dockPlistPath());
    {
        // Half the present size is too little for a rewritten file with as many tiles. The limit
        // ends with this block.
        const testsupport::FileSizeLimit fullDisk(before.size() / 2);
        EXPECT_FALSE(replaceDockPin(mail, copyPath(other), QStringLiteral("Claude Home"), std::nullopt));
        EXPECT_FALSE(refreshDockLabels({profile}));
        EXPECT_FALSE(replaceDockPinAndRefreshLabels(mail, copyPath(other), QStringLiteral("Claude Home"), {profile}));
    }
    // A write that fails must leave the old file whole, byte for byte, and not cut short.
    EXPECT_EQ(testsupport::readFile(dockPlistPath()), before);
    EXPECT_EQ(restarts(), 0);

    // The same call works once the limit is lifted, so it was the refused write that made it fail
    // above.
    EXPECT_TRUE(refreshDockLabels({profile}));
    EXPECT_EQ(restarts(), 1);
}

TEST_F(DockLabelsTest, AMoveWithoutTheOldTilePinsNothingButStillMendsLabels) {
    const QVariantMap copyTile = foreignTile(copyPath(profile), QStringLiteral("Claude Old"));
    const QVariantList dock{foreignTile(finder, QStringLiteral("Finder")), copyTile};
    writeDock(dock);

    const QString launcher = paths::launchersURL() + QStringLiteral("/Claude A-B- test.app");
    // Neither path is in the Dock. replaceDockPin would append the new app here, but this function
    // only moves a pin that exists, so that an app the user never pinned doesn't turn up.
    replaceDockPinAndRefreshLabels(paths::launchersURL() + QStringLiteral("/Claude Old.app"), launcher,
                                   QStringLiteral("Claude A/B: test"), {profile});

    const QVariantList onDisk = dockOnDisk();
    ASSERT_EQ(onDisk.size(), 2);
    EXPECT_EQ(onDisk.at(0), dock.at(0));
    // The tile's URL ends in a slash, and dockTilePath keeps it.
    EXPECT_EQ(dockTilePath(onDisk.at(1)), copyPath(profile) + u'/');
    EXPECT_EQ(onDisk.at(1).toMap().value(QStringLiteral("tile-data")).toMap().value(QStringLiteral("file-label")),
              QStringLiteral("Claude A/B: test"));
    EXPECT_FALSE(isPinnedInDock(launcher));
    // The one write comes from the stale label, as no tile was moved.
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(restarts(), 1);
}

TEST_F(DockLabelsTest, AnyWrongKindOfLabelOrIdentifierIsStale) {
    const QString identifier = QStringLiteral("com.quorvel.profile.3f2a9c1b");
    // An invalid QVariant stands for a key that is left out. Only the first case is current; each
    // of the others spoils one of the two values, so each check is tested alone.
    const struct {
        const char* name;
        QVariant label;
        QVariant bundleIdentifier;
        bool stale;
    } cases[] = {
        {"current", QStringLiteral("Claude A/B: test"), identifier, false},
        {"label missing", QVariant(), identifier, true},
        {"label a number", qlonglong(1), identifier, true},
        {"label of the safe name", QStringLiteral("Claude A-B- test"), identifier, true},
        {"identifier missing", QStringLiteral("Claude A/B: test"), QVariant(), true},
        {"identifier of another profile", QStringLiteral("Claude A/B: test"),
         QStringLiteral("com.quorvel.profile.77777777"), true},
    };
    for (const auto& c : cases) {
        QVariantMap tile = foreignTile(copyPath(profile), {});
        QVariantMap data = tile.value(QStringLiteral("tile-data")).toMap();
        // foreignTile writes the label even when it is empty, so the key has to go before the case
        // sets its own or leaves it missing.
        data.remove(QStringLiteral("file-label"));
        if (c.label.isValid())
            data.insert(QStringLiteral("file-label"), c.label);
        if (c.bundleIdentifier.isValid())
            data.insert(QStringLiteral("bundle-identifier"), c.bundleIdentifier);
        tile.insert(QStringLiteral("tile-data"), data);
        writeDock({tile});
        const int before = dockRestartCount();

        refreshDockLabels({profile});
        // value(0) gives an empty variant if the list is empty, so a failure shows in the
        // comparisons below instead of ending the run.
        const QVariantMap after = dockOnDisk().value(0).toMap().value(QStringLiteral("tile-data")).toMap();
        EXPECT_EQ(after.value(QStringLiteral("file-label")).toString(), QStringLiteral("Claude A/B: test")) << c.name;
        EXPECT_EQ(after.value(QStringLiteral("bundle-identifier")).toString(), identifier) << c.name;
        // Every case ends with the same label and identifier, so only the restart count tells a
        // tile that was mended from one that was left alone.
        EXPECT_EQ(dockRestartCount() - before, c.stale ? 1 : 0) << c.name;
    }
}

// A launcher's tile is the profile's by the launcher's path for the current name or by the launcher's identifier,
// which it keeps where the launcher is gone or has moved to a new name: such a tile is listed for the profile, and is
// pointed at the launcher again wherever it is. A tile of an app at a former name without the identifier is not
// taken for the profile's.
TEST_F(DockLabelsTest, ALauncherTileIsTheProfilesByItsIdentifierAndIsPointedAtTheLauncherAgain) {
    // Really created on disk, as a tile is only pointed at a launcher that is there.
    const QString launcher = createLauncher(profile).bundle;
    const QString gone = paths::launchersURL() + QStringLiteral("/Claude Old.app");
    // Nothing exists at this path and it doesn't match the current name, so the identifier is all
    // that ties the tile to the profile.
    QVariantMap stray = foreignTile(gone, QStringLiteral("Claude Old"));
    QVariantMap strayData = stray.value(QStringLiteral("tile-data")).toMap();
    strayData.insert(QStringLiteral("bundle-identifier"), launcherBundleIdentifier(profile));
    stray.insert(QStringLiteral("tile-data"), strayData);
    // Lies in the launchers folder like the others but has no identifier, so it must come through
    // untouched.
    const QVariantMap untagged = foreignTile(paths::launchersURL() + QStringLiteral("/Claude Older.app"), {});
    writeDock({foreignTile(finder, QStringLiteral("Finder")), stray, untagged});
    // The path is reported as the tile has it, even though no app is there.
    EXPECT_EQ(launcherTiles(profile), QStringList{gone});

    EXPECT_TRUE(refreshDockLabels({profile}));
    QVariantMap repaired = stray;
    // The tile's data is replaced as a whole, unlike a stale label, which is mended key by key.
    // Outer keys such as "GUID" stay.
    repaired.insert(QStringLiteral("tile-data"),
                    dockTileData(launcher, QStringLiteral("Claude A/B: test"), launcherBundleIdentifier(profile)));
    EXPECT_EQ(dockOnDisk(), (QVariantList{foreignTile(finder, QStringLiteral("Finder")), repaired, untagged}));
    EXPECT_EQ(launcherTiles(profile), QStringList{launcher});
    EXPECT_EQ(writes(), 1);

    // The launcher is gone: its tile stays the profile's, and there is nothing to point it at.
    removeLauncher(profile);
    EXPECT_EQ(launcherTiles(profile), QStringList{launcher});
    // False here means that nothing needed writing. A refused write gives false as well, so the
    // unchanged backup count is checked to tell that no write was made.
    EXPECT_FALSE(refreshDockLabels({profile}));
    EXPECT_EQ(writes(), 1);
}

} // namespace
