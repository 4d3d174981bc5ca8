#include "runtime/app_copy/app_copy_upkeep.h"

#include "dock/dock_fixture.h"

#include "platform/code_seal.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/property_list.h"
#include "platform/tools.h"
#include "profiles/app_paths.h"
#include "profiles/hooks.h"
#include "profiles/profile.h"
#include "profiles/profile_store.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/dock/dock_list.h"
#include "runtime/dock/dock_pinning.h"
#include "runtime/dock/dock_restart.h"
#include "runtime/dock/dock_tiles.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/app_copy/runtime_manager.h"

#include "fake_clock.h"
#include "fixture_app.h"
#include "test_home.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <atomic>
#include <thread>

using namespace quorvel;
using namespace std::chrono_literals;
using testsupport::home;

namespace {

const QString finder = QStringLiteral("/System/Applications/Finder.app");
const QString mail = QStringLiteral("/System/Applications/Mail.app");

Profile workProfile() {
    Profile profile;
    profile.id = QUuid(QStringLiteral("3F2A9C1B-1111-4222-8333-444444444444"));
    profile.name = QStringLiteral("Work");
    profile.color = ProfileColor::blue;
    profile.desktopDir = home() + QStringLiteral("/Profiles/work/desktop");
    profile.codeDir = home() + QStringLiteral("/Profiles/work/code");
    return profile;
}

const QString copyIdentifier = QStringLiteral("com.quorvel.profile.3f2a9c1b");

QString metaPath(const Profile& profile) {
    return RuntimeManager::copyFolder(profile) + QStringLiteral("/meta.json");
}

QString infoPath(const QString& bundle) {
    return bundle + QStringLiteral("/Contents/Info.plist");
}

// A file the build never writes: when it is gone, the copy was built anew.
QString markerPath(const Profile& profile) {
    return RuntimeManager::copyAppPath(profile) + QStringLiteral("/Contents/Resources/left-by-the-test");
}

// A record as an older version of the app, or a damaged disk, may have left it; absent keys are left out.
QByteArray metaJson(std::optional<int> shape, std::optional<QString> name, std::optional<QString> iconKey,
                    std::optional<QString> source = std::nullopt) {
    QJsonObject object{{QStringLiteral("orig"), false}};
    if (source)
        object.insert(QStringLiteral("source"), *source);
    if (shape)
        object.insert(QStringLiteral("shape"), *shape);
    if (name)
        object.insert(QStringLiteral("name"), *name);
    if (iconKey)
        object.insert(QStringLiteral("iconKey"), *iconKey);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The Claude the copies are made from, where the locator finds it, and a codesign that can be made to fail.
class UpkeepTest : public DockTest {
protected:
    void SetUp() override {
        DockTest::SetUp();
        installed =
            testsupport::makeFixtureApp(home() + QStringLiteral("/Applications"), {.build = QStringLiteral("28")});
        ASSERT_EQ(claudeAppURL(), installed);
        m_restarts = dockRestartCount();
    }
    void TearDown() override {
        tools::setPath(tools::Tool::codesign, {});
        DockTest::TearDown();
    }

    static void failCodesign() {
        const QString script = home() + QStringLiteral("/failing-codesign");
        testsupport::writeFile(script, "#!/bin/sh\nexit 1\n");
        files::setMode(script, 0755);
        tools::setPath(tools::Tool::codesign, script);
    }

    int restarts() const { return dockRestartCount() - m_restarts; }
    static qsizetype writes() { return backupNames().size(); }

    // Runs applyEdits to its end.
    static void applyEditsAndWait(const Profile& profile, bool running, ProfileStore& store) {
        QObject context;
        bool done = false;
        RuntimeManager::applyEdits(
            profile, running, &context, [&done](const QString&, const QString&) { done = true; }, store);
        ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 60000));
    }

    QString installed;
    testsupport::FakeClock clock{QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC)};
    Hooks hooks;
    ProfileStore store{home() + QStringLiteral("/Library/Application Support/Quorvel/profiles.json"),
                       home() + QStringLiteral("/Profiles"), clock, hooks};

private:
    int m_restarts = 0;
};

enum class Outcome { untouched, refreshed, built };

TEST_F(UpkeepTest, DecisionsAndPreparationFollowTheRecordAndTheVersions) {
    const Profile profile = workProfile();
    const QString expectedName = QStringLiteral("Claude Work");
    const QString expectedKey = RuntimeManager::iconKey(profile);
    const QString stamp = appStamp(installed);
    ASSERT_FALSE(stamp.isEmpty());
    const QString gone = home() + QStringLiteral("/Gone/Claude.app");

    struct Case {
        const char* name;
        // No copy at all when unset.
        std::optional<testsupport::FixtureAppOptions> copy;
        // No "meta.json" when unset.
        std::optional<QByteArray> meta;
        bool running = false;
        bool fromGone = false;
        bool needsRebuild;
        bool needsRefresh;
        bool isOutdated;
        Outcome outcome;
    };
    const testsupport::FixtureAppOptions same{.build = QStringLiteral("28")};
    const testsupport::FixtureAppOptions olderBuild{.build = QStringLiteral("27")};
    const testsupport::FixtureAppOptions newerBuild{.build = QStringLiteral("29")};
    const testsupport::FixtureAppOptions noVersion{
        .extraInfo = {{QStringLiteral("CFBundleShortVersionString"), QVariant()}}};
    const QByteArray current = metaJson(5, expectedName, expectedKey, stamp);
    const QByteArray otherClaude = metaJson(5, expectedName, expectedKey, QStringLiteral("another Claude"));
    const QList<Case> cases{
        {"current", same, current, false, false, false, false, false, Outcome::untouched},
        {"made from this Claude, whatever the versions say", newerBuild, current, false, false, false, false, false,
         Outcome::untouched},
        {"missing copy", std::nullopt, std::nullopt, false, false, false, false, false, Outcome::built},
        {"no record", same, std::nullopt, false, false, true, false, false, Outcome::built},
        {"unreadable record", same, QByteArray("{\"shape\":5,"), false, false, true, false, false, Outcome::built},
        {"record not an object", same, QByteArray("[5]"), false, false, true, false, false, Outcome::built},
        {"old shape, same version", same, metaJson(4, expectedName, expectedKey, stamp), false, false, true, false,
         false, Outcome::built},
        {"old shape and old name", same, metaJson(4, QStringLiteral("Claude Old"), expectedKey, stamp), false, false,
         true, false, false, Outcome::built},
        {"no shape", same, metaJson(std::nullopt, expectedName, expectedKey, stamp), false, false, true, false, false,
         Outcome::built},
        {"made by an earlier version of the app, same version", same, metaJson(5, expectedName, expectedKey), false,
         false, true, false, false, Outcome::built},
        {"made by an earlier version of the app, older by build only", olderBuild,
         metaJson(5, expectedName, expectedKey), false, false, true, false, true, Outcome::built},
        {"made from another state of Claude, same version", same, otherClaude, false, false, false, false, true,
         Outcome::built},
        {"made from another state of Claude, name changed", same,
         metaJson(5, QStringLiteral("Claude Old"), expectedKey, QStringLiteral("another Claude")), false, false, false,
         true, true, Outcome::built},
        {"copy version unreadable", noVersion, current, false, false, false, false, false, Outcome::untouched},
        {"copy version unreadable, name changed", noVersion,
         metaJson(5, QStringLiteral("Claude Old"), expectedKey, stamp), false, false, false, true, false,
         Outcome::refreshed},
        {"installed Claude gone", olderBuild, otherClaude, false, true, false, false, false, Outcome::untouched},
        {"name changed", same, metaJson(5, QStringLiteral("Claude Old"), expectedKey, stamp), false, false, false, true,
         false, Outcome::refreshed},
        {"no name", same, metaJson(5, std::nullopt, expectedKey, stamp), false, false, false, true, false,
         Outcome::refreshed},
        {"icon changed", same, metaJson(5, expectedName, QStringLiteral("badge|red||W|0.0|3"), stamp), false, false,
         false, true, false, Outcome::refreshed},
        {"no icon key", same, metaJson(5, expectedName, std::nullopt, stamp), false, false, false, true, false,
         Outcome::refreshed},
        {"running, stale and older", olderBuild, metaJson(4, QStringLiteral("Claude Old"), std::nullopt), true, false,
         true, false, true, Outcome::untouched},
        {"running, made from another state of Claude", same, otherClaude, true, false, false, false, true,
         Outcome::untouched},
        {"running, name changed", same, metaJson(5, QStringLiteral("Claude Old"), expectedKey, stamp), true, false,
         false, true, false, Outcome::untouched},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeManager::removeRuntime(profile);
        const QString copy = RuntimeManager::copyAppPath(profile);
        if (c.copy) {
            testsupport::makeFixtureApp(RuntimeManager::copyFolder(profile), *c.copy);
            testsupport::writeFile(markerPath(profile));
        }
        if (c.meta)
            testsupport::writeFile(metaPath(profile), *c.meta);
        const QByteArray infoBefore = c.copy ? testsupport::readFile(infoPath(copy)) : QByteArray();
        const QString source = c.fromGone ? gone : installed;

        EXPECT_EQ(RuntimeManager::needsRebuild(profile), c.needsRebuild);
        EXPECT_EQ(RuntimeManager::needsRefresh(profile), c.needsRefresh);
        EXPECT_EQ(RuntimeManager::isOutdated(profile, source), c.isOutdated);

        EXPECT_EQ(RuntimeManager::ensureRuntime(profile, source, c.running), copy);
        switch (c.outcome) {
        case Outcome::untouched:
            EXPECT_TRUE(files::exists(markerPath(profile)));
            EXPECT_EQ(testsupport::readFile(infoPath(copy)), infoBefore);
            EXPECT_EQ(files::readAll(metaPath(profile), files::readLimit::record), c.meta);
            break;
        case Outcome::refreshed: {
            EXPECT_TRUE(files::exists(markerPath(profile)));
            const auto info = plist::readDictionary(infoPath(copy));
            ASSERT_TRUE(info.has_value());
            EXPECT_EQ(info->value(QStringLiteral("CFBundleDisplayName")).toString(), expectedName);
            // A refresh renames and reseals the copy, but keeps the executable it was built with.
            EXPECT_EQ(info->value(QStringLiteral("CFBundleExecutable")).toString(), QStringLiteral("Claude"));
            EXPECT_TRUE(seal::verifyBundle(copy).valid);
            break;
        }
        case Outcome::built: {
            EXPECT_FALSE(files::exists(markerPath(profile)));
            const auto info = plist::readDictionary(infoPath(copy));
            ASSERT_TRUE(info.has_value());
            EXPECT_EQ(info->value(QStringLiteral("CFBundleIdentifier")).toString(), copyIdentifier);
            EXPECT_EQ(appVersion(copy), appVersion(source));
            EXPECT_TRUE(seal::verifyBundle(copy).valid);
            break;
        }
        }
        if (c.outcome != Outcome::untouched) {
            const RuntimeManager::Meta expected{5, expectedName, expectedKey, false, stamp};
            EXPECT_EQ(RuntimeManager::readMeta(profile), expected);
            EXPECT_FALSE(RuntimeManager::needsRebuild(profile));
            EXPECT_FALSE(RuntimeManager::needsRefresh(profile));
            EXPECT_FALSE(RuntimeManager::isOutdated(profile, source));
        }
    }
}

// A copy that an earlier version of the app was deleting when it was ended, beside its record: whatever part of it is
// gone, the copy is built again when its profile is opened, and then starts.
TEST_F(UpkeepTest, ACopyThatCannotStartIsBuiltAgain) {
    const Profile profile = workProfile();
    const QString copy = RuntimeManager::copyAppPath(profile);
    for (const QString& part : {QStringLiteral("Contents/Info.plist"), QStringLiteral("Contents/MacOS/QuorvelLaunch"),
                                QStringLiteral("Contents/MacOS/Claude"), QStringLiteral("Contents/MacOS")}) {
        SCOPED_TRACE(part.toStdString());
        RuntimeManager::build(profile, installed);
        ASSERT_FALSE(RuntimeManager::needsRebuild(profile));
        files::removeItem(copy + u'/' + part);

        EXPECT_TRUE(RuntimeManager::needsRebuild(profile));
        EXPECT_FALSE(RuntimeManager::needsRefresh(profile));
        EXPECT_EQ(RuntimeManager::ensureRuntime(profile, installed, false), copy);
        EXPECT_TRUE(files::isExecutableFile(copy + QStringLiteral("/Contents/MacOS/Claude")));
        EXPECT_TRUE(seal::verifyBundle(copy).valid);
        EXPECT_FALSE(RuntimeManager::needsRebuild(profile));
    }
}

// Claude updates itself by writing its files one after another; a copy made in between (here when the new property
// list is written and the program not yet) holds parts of two Claudes. The next opening gives a copy of the whole new
// Claude, though its version already matched.
// An update writes Claude file by file. An open while it is under way waits until Claude has been still, and copies
// the whole update; an update that goes on for longer is refused with a word, the copy left as it was; and what an
// update wrote after a copy was made, even with the old file's time, is copied at the next open.
TEST_F(UpkeepTest, AClaudeUpdatedFileByFileIsCopiedWholeOnceTheUpdateHasEnded) {
    const Profile profile = workProfile();
    const QString copy = RuntimeManager::copyAppPath(profile);
    const QString program = QStringLiteral("/Contents/Resources/app.asar");
    testsupport::writeFile(installed + program, "Claude 28");
    RuntimeManager::ensureRuntime(profile, installed, false);
    const auto bumpBuild = [this](const QString& build) {
        QVariantMap info = *plist::readDictionary(infoPath(installed));
        info.insert(QStringLiteral("CFBundleVersion"), build);
        files::writeInPlace(infoPath(installed), plist::serialize(info, plist::Format::Xml));
    };

    // The update has written its Info.plist; the rest comes while the open waits.
    bumpBuild(QStringLiteral("29"));
    ASSERT_TRUE(RuntimeManager::isOutdated(profile, installed));
    int waits = 0;
    RuntimeManager::detail::setBuildStepHook([&](RuntimeManager::BuildStep step) {
        if (step == RuntimeManager::BuildStep::waitingForStillness && ++waits == 1)
            testsupport::writeFile(installed + program, "Claude 29");
    });
    EXPECT_EQ(RuntimeManager::ensureRuntime(profile, installed, false, 300ms), copy);
    RuntimeManager::detail::setBuildStepHook({});
    EXPECT_GE(waits, 1);
    EXPECT_EQ(appVersion(copy), QStringLiteral("5.1231.2+29"));
    EXPECT_EQ(testsupport::readFile(copy + program), "Claude 29");
    EXPECT_FALSE(RuntimeManager::isOutdated(profile, installed));

    // An update that never pauses for as long as Claude must be still.
    bumpBuild(QStringLiteral("30"));
    std::atomic<bool> updating = true;
    std::thread updater([&] {
        for (int part = 0; updating; ++part)
            testsupport::writeFile(installed + program, "Claude 30, part " + QByteArray::number(part));
    });
    try {
        RuntimeManager::ensureRuntime(profile, installed, false, 1s);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Claude is being updated. Try again when the update has finished."));
    }
    updating = false;
    updater.join();
    EXPECT_EQ(appVersion(copy), QStringLiteral("5.1231.2+29"));
    EXPECT_EQ(testsupport::readFile(copy + program), "Claude 29");

    // Written in place with the old file's time after a copy was made from the rest.
    RuntimeManager::ensureRuntime(profile, installed, false);
    const QDateTime written = QFileInfo(installed + program).lastModified();
    testsupport::writeFile(installed + program, "Claude 31");
    QFile file(installed + program);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_TRUE(RuntimeManager::isOutdated(profile, installed));
    EXPECT_EQ(RuntimeManager::ensureRuntime(profile, installed, false), copy);
    EXPECT_EQ(testsupport::readFile(copy + program), "Claude 31");
    EXPECT_FALSE(RuntimeManager::isOutdated(profile, installed));
}

TEST_F(UpkeepTest, ARunningProfileWhoseCopyIsGoneGetsErrorTwoWithoutABuild) {
    Profile profile = workProfile();
    profile.name = QStringLiteral("Ann's work");
    try {
        RuntimeManager::ensureRuntime(profile, installed, true);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), 2);
        EXPECT_EQ(error.message(), QStringLiteral("Could not prepare Claude for Ann's work."));
    }
    EXPECT_FALSE(files::exists(RuntimeManager::copyFolder(profile)));
}

TEST_F(UpkeepTest, AFailedSealIsPassedOnAndLeavesTheRecordAsItWas) {
    const Profile profile = workProfile();
    failCodesign();
    const auto expectSignError = [&] {
        try {
            RuntimeManager::ensureRuntime(profile, installed, false);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), 7);
            EXPECT_EQ(error.message(), QStringLiteral("Could not sign the profile copy."));
        }
    };

    // A first build: nothing is left where the copy would be.
    expectSignError();
    EXPECT_FALSE(files::exists(metaPath(profile)));
    EXPECT_FALSE(files::exists(RuntimeManager::copyAppPath(profile)));

    // A refresh: the old record stays, so the next check refreshes again.
    testsupport::makeFixtureApp(RuntimeManager::copyFolder(profile), {.build = QStringLiteral("28")});
    const QByteArray oldRecord =
        metaJson(5, QStringLiteral("Claude Old"), RuntimeManager::iconKey(profile), appStamp(installed));
    testsupport::writeFile(metaPath(profile), oldRecord);
    expectSignError();
    EXPECT_EQ(testsupport::readFile(metaPath(profile)), oldRecord);
    EXPECT_TRUE(RuntimeManager::needsRefresh(profile));

    // The one failure a refresh of a missing copy can have.
    files::removeItem(RuntimeManager::copyFolder(profile));
    try {
        RuntimeManager::refreshIcon(profile);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Unreadable Info.plist"));
    }
}

TEST_F(UpkeepTest, RebuildKeepsAPinnedCopyInTheDock) {
    const Profile profile = workProfile();
    const QString copy = RuntimeManager::copyAppPath(profile);
    RuntimeManager::build(profile, installed);

    // Not pinned: nothing happens in the Dock, and a failed build is swallowed, leaving the copy as it was.
    writeDock({foreignTile(finder, QStringLiteral("Finder"))});
    failCodesign();
    const QByteArray record = testsupport::readFile(metaPath(profile));
    EXPECT_FALSE(RuntimeManager::rebuild(profile, installed));
    EXPECT_EQ(testsupport::readFile(metaPath(profile)), record);
    EXPECT_EQ(restarts(), 0);
    EXPECT_EQ(writes(), 0);
    tools::setPath(tools::Tool::codesign, {});

    // Still pinned after the build: the Dock only restarts, so it draws the new icon.
    const QVariantList pinned{foreignTile(finder, QStringLiteral("Finder")),
                              foreignTile(copy, QStringLiteral("Claude Work"))};
    writeDock(pinned);
    testsupport::writeFile(markerPath(profile));
    RuntimeManager::rebuild(profile, installed);
    EXPECT_FALSE(files::exists(markerPath(profile)));
    EXPECT_TRUE(RuntimeManager::readMeta(profile).has_value());
    EXPECT_EQ(dockOnDisk(), pinned);
    EXPECT_EQ(restarts(), 1);
    EXPECT_EQ(writes(), 0);

    // The Dock drops the tile of an app that disappears while it is rebuilt: here it does so while the copy is
    // being sealed. The copy is pinned again at the end, with its label and identifier.
    const QVariantList dropped{foreignTile(finder, QStringLiteral("Finder")),
                               foreignTile(mail, QStringLiteral("Mail"))};
    const QString droppedFile = home() + QStringLiteral("/dock-without-copy.plist");
    writeDock(dropped);
    QFile::copy(dockPlistPath(), droppedFile);
    writeDock({dropped.at(0), foreignTile(copy, QStringLiteral("Claude Work")), dropped.at(1)});
    const QString script = home() + QStringLiteral("/dropping-codesign");
    testsupport::writeFile(script, QStringLiteral("#!/bin/sh\ncp \"$DROPPED\" \"$DOCK\"\nexec \"$CODESIGN\" \"$@\"\n")
                                       .replace(QStringLiteral("$DROPPED"), droppedFile)
                                       .replace(QStringLiteral("$DOCK"), dockPlistPath())
                                       .replace(QStringLiteral("$CODESIGN"), tools::path(tools::Tool::codesign))
                                       .toUtf8());
    files::setMode(script, 0755);
    tools::setPath(tools::Tool::codesign, script);
    RuntimeManager::rebuild(profile, installed);

    QVariantList expected = dropped;
    expected.append(dockFileTile(copy, QStringLiteral("Claude Work"), copyIdentifier));
    EXPECT_EQ(dockOnDisk(), expected);
    EXPECT_EQ(restarts(), 2);
    EXPECT_EQ(writes(), 1);
}

TEST_F(UpkeepTest, RenamingAProfileMovesItsPinnedLauncherTileInPlaceWithOneRestart) {
    const Profile work = workProfile();
    store.setProfiles({work});
    RuntimeManager::build(work, installed);
    const QString oldLauncher = createLauncher(work).bundle;
    const QString copy = RuntimeManager::copyAppPath(work);
    const QVariantList before{
        foreignTile(finder, QStringLiteral("Finder")), foreignTile(oldLauncher, QStringLiteral("Claude Work")),
        foreignTile(mail, QStringLiteral("Mail")), foreignTile(copy, QStringLiteral("Claude Work"))};
    writeDock(before);

    // Same initial, colour and symbol: the icon stays, only the names change.
    Profile renamed = work;
    renamed.name = QStringLiteral("Wonder");
    store.update(renamed);
    applyEditsAndWait(renamed, false, store);

    const QString newLauncher = paths::launchersURL() + QStringLiteral("/Claude Wonder.app");
    EXPECT_EQ(findLauncher(renamed), newLauncher);
    EXPECT_FALSE(files::exists(oldLauncher));
    EXPECT_EQ(RuntimeManager::readMeta(renamed)->name, QStringLiteral("Claude Wonder"));

    const QVariantList dock = dockOnDisk();
    ASSERT_EQ(dock.size(), 4);
    EXPECT_EQ(dock.at(0), before.at(0));
    // The launcher's tile moved with it, and carries its identifier so that it stays the profile's.
    EXPECT_EQ(dock.at(1), dockFileTile(newLauncher, QStringLiteral("Claude Wonder"), launcherBundleIdentifier(work)));
    EXPECT_EQ(dock.at(2), before.at(2));
    // The copy's tile keeps its place and the Dock's own keys; it gets the new label and its identifier.
    QVariantMap copyTile = before.at(3).toMap();
    QVariantMap copyTileData = copyTile.value(QStringLiteral("tile-data")).toMap();
    copyTileData.insert(QStringLiteral("file-label"), QStringLiteral("Claude Wonder"));
    copyTileData.insert(QStringLiteral("bundle-identifier"), copyIdentifier);
    copyTile.insert(QStringLiteral("tile-data"), copyTileData);
    EXPECT_EQ(dock.at(3), copyTile);

    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(restarts(), 1);
}

// With per-profile icons off the Dock holds the launcher. A name that no longer fits a file name as it stands still
// gets its launcher, and the tile follows it there.
TEST_F(UpkeepTest, RenamingToANameTooLongForAFileNameKeepsThePinnedLauncher) {
    const Profile work = workProfile();
    store.setProfiles({work});
    const QString oldLauncher = createLauncher(work).bundle;
    writeDock({foreignTile(finder, QStringLiteral("Finder")), foreignTile(oldLauncher, QStringLiteral("Claude Work"))});

    Profile renamed = work;
    renamed.name = QString(245, u'w');
    store.update(renamed);
    applyEditsAndWait(renamed, false, store);

    const std::optional<QString> launcher = findLauncher(renamed);
    ASSERT_TRUE(launcher);
    EXPECT_EQ(*launcher, launcherPath(renamed));
    EXPECT_FALSE(files::exists(oldLauncher));
    const QVariantList dock = dockOnDisk();
    ASSERT_EQ(dock.size(), 2);
    EXPECT_EQ(dock.at(1),
              dockFileTile(*launcher, QStringLiteral("Claude ") + renamed.name, launcherBundleIdentifier(renamed)));
}

TEST_F(UpkeepTest, ANewColourReachesAPinnedCopyOnlyOnceItsProfileIsClosed) {
    const Profile profile = workProfile();
    store.setProfiles({profile});
    RuntimeManager::build(profile, installed);
    const QString copy = RuntimeManager::copyAppPath(profile);
    const QVariantList dock{foreignTile(finder, QStringLiteral("Finder")),
                            dockFileTile(copy, QStringLiteral("Claude Work"), copyIdentifier)};
    writeDock(dock);
    const QByteArray recordBefore = testsupport::readFile(metaPath(profile));
    const QByteArray iconBefore = testsupport::readFile(copy + QStringLiteral("/Contents/Resources/electron.icns"));

    Profile recoloured = profile;
    recoloured.color = ProfileColor::red;
    store.update(recoloured);

    // Running: the copy is not touched and the Dock has no reason to restart.
    applyEditsAndWait(recoloured, true, store);
    EXPECT_EQ(testsupport::readFile(metaPath(profile)), recordBefore);
    EXPECT_EQ(restarts(), 0);
    EXPECT_TRUE(RuntimeManager::needsRefresh(recoloured));

    // Closed: new icon, new seal, and one restart so the Dock draws it.
    applyEditsAndWait(recoloured, false, store);
    EXPECT_EQ(RuntimeManager::readMeta(recoloured)->iconKey, RuntimeManager::iconKey(recoloured));
    EXPECT_NE(testsupport::readFile(copy + QStringLiteral("/Contents/Resources/electron.icns")), iconBefore);
    EXPECT_TRUE(seal::verifyBundle(copy).valid);
    EXPECT_EQ(dockOnDisk(), dock);
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(restarts(), 1);
}

// Another restart while the labels are written (a rebuild on another thread) does not stand in for the one this
// edit needs when its own write did not take.
TEST_F(UpkeepTest, TheRestartAnEditNeedsIsDecidedByItsOwnWrite) {
    const Profile profile = workProfile();
    store.setProfiles({profile});
    RuntimeManager::build(profile, installed);
    const QString copy = RuntimeManager::copyAppPath(profile);
    const QVariantList dock{foreignTile(finder, QStringLiteral("Finder")),
                            dockFileTile(copy, QStringLiteral("Claude Old"), copyIdentifier)};
    writeDock(dock);
    setDockReadBackHook([] {
        restartDock();
        writeDock({foreignTile(finder, QStringLiteral("Finder"))});
    });

    Profile recoloured = profile;
    recoloured.color = ProfileColor::red;
    store.update(recoloured);
    applyEditsAndWait(recoloured, false, store);

    EXPECT_EQ(dockOnDisk(), dock);
    EXPECT_EQ(restarts(), 2);
}

TEST_F(UpkeepTest, RemoveRuntimeDeletesTheWholeCopyFolder) {
    const Profile profile = workProfile();
    const QString folder = RuntimeManager::copyFolder(profile);
    testsupport::makeFixtureApp(folder);
    testsupport::writeFile(metaPath(profile), metaJson(5, QStringLiteral("Claude Work"), std::nullopt));
    testsupport::writeFile(folder + QStringLiteral("/profile.sh"), "QUORVEL_ARGS=()\n");
    RuntimeManager::removeRuntime(profile);
    EXPECT_FALSE(files::exists(folder, files::Links::DoNotFollow));
    EXPECT_TRUE(files::exists(paths::runtimesURL()));
    RuntimeManager::removeRuntime(profile);
}

} // namespace
