/*
 * Removes profiles whose app really runs as a process, with the system's teardown and timers and
 * the shared jobs in place of fakes. The first test lets the app quit and compares a listing of
 * the home folder from before and after, leaving out the paths a removal may change. The second
 * has an app that ignores the request and checks that profile, data and app copy all stay. Both
 * wait for the app's start record and for the engine's look at the new process before they remove
 * anything, since an earlier quit would be mistaken for a failed start.
 */
#include "engine/engine_fixture.h"
#include "hang_deadline.h"
#include "test_home.h"

#include "platform/file_ops.h"
#include "platform/menu_entries.h"
#include "platform/timer_scheduler.h"
#include "profiles/app_paths.h"
#include "profiles/data/copy_progress.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/app_copy/profile_jobs.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/shell/shell_wrappers.h"
#include "windows/main/profile_actions/engine_access.h"
#include "windows/main/removal/profile_removal.h"
#include "windows/main/removal/removal_services.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testsupport;
using namespace Qt::StringLiterals;

namespace {

constexpr int timeout = hangDeadlineMs;

// Every item under the folder, except those under the excluded paths, as "<relative path> <kind> <content digest or
// link target>", sorted.
QStringList treeState(const QString& folder, const QStringList& excluded) {
    QStringList state;
    // Hidden takes in dot folders such as .claude, and System takes in links whose target is gone.
    // Links are listed but not followed.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The slash keeps an exclusion to whole names: leaving out ".../work" still lists
        // ".../work-2".
        if (std::any_of(excluded.begin(), excluded.end(),
                        [&](const QString& skip) { return path == skip || path.startsWith(skip + u'/'); }))
            continue;
        const QFileInfo info(path);
        QString line = QDir(folder).relativeFilePath(path);
        // Asked first, because isDir and isFile answer for the link's target.
        if (info.isSymLink())
            line += u" link "_s + info.symLinkTarget();
        else if (info.isDir())
            line += u" folder"_s;
        else if (info.isFile()) {
            // A file that yields no content is hashed as "?", so its presence is compared but not
            // what it holds.
            const std::optional<QByteArray> content = files::readAll(path, files::readLimit::json);
            line +=
                u" file "_s + QString::fromLatin1(
                                  QCryptographicHash::hash(content.value_or("?"), QCryptographicHash::Sha256).toHex());
        } else
            line += u" other"_s;
        state.append(line);
    }
    // The iterator promises no order, and two listings of the same tree have to be equal.
    state.sort();
    return state;
}

} // namespace

class RemovalEndToEnd : public EngineTest {
protected:
    // In the constructor, so that it holds before the test body starts an engine or writes a
    // launcher.
    RemovalEndToEnd() { settings->setUseProfileIcons(true); }

    Profile addWithData(const QString& name, const QList<EnvVar>& env = {}) {
        const Profile profile = addProfile(name, env);
        // One known file in each folder, by which the tests tell that the content moved or stayed
        // and not just the folder.
        writeFile(profile.desktopDir + u"/Local State"_s, "{}");
        writeFile(profile.codeDir + u"/settings.json"_s, "{}");
        return profile;
    }

    CopyProgress progress;
};

TEST_F(RemovalEndToEnd, ARunningProfileQuitsFirstAndNothingOutsideItsFoldersIsTouched) {
    const Profile work = addWithData(u"Work"_s);
    const Profile other = addWithData(u"Other"_s);
    const QString base = QFileInfo(work.desktopDir).path();
    // Neighbours that share a prefix, the user's own Claude data, and a link into the removed profile.
    writeFile(paths::profilesRootURL() + u"X/keep/Local State"_s, "x");
    writeFile(paths::profilesRootURL() + u"/work-2/desktop/Local State"_s, "y");
    writeFile(paths::claudeDesktopDefaultURL() + u"/Local State"_s, "z");
    writeFile(home() + u"/.claude/settings.json"_s, "w");
    // The link itself lies outside the profile. It has to stay, although it points at nothing
    // after the removal.
    makeLink(work.desktopDir, home() + u"/work desktop link"_s);

    Engine& engine = startEngine();
    SharedEngineAccess access(engine);
    EngineQuitter quitter(engine);
    const QString launcher = createLauncher(work).bundle;
    engine.open(work);
    const std::optional<RunningApplication> app = waitUntilRunning(work);
    ASSERT_TRUE(app);
    ASSERT_TRUE(QTest::qWaitFor([&] { return startsOf(work).size() == 1; }, timeout));
    // The engine's look at the new process must not find it gone because the removal quit it.
    waitPastVerification();
    ASSERT_TRUE(files::exists(RuntimeManager::copyFolder(work)));

    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash"_s;
    // Everything a removal may change under the home folder. A path missing here would fail the
    // comparison; one too many would hide damage to it.
    const QStringList changing{
        base,
        trash,
        paths::profilesFileURL(),
        RuntimeManager::copyFolder(work),
        launcher,
        // The launcher's entry in the application menu, its link and its icons go with it.
        menu::entryPath(launcherEntryId(work)),
        menu::programLink(launcherEntryId(work)),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/icons"_s,
        paths::binURL() + u'/' + claudeCommandName(work, store->profiles()),
        fixtureRecordFolder(),
        home() + u"/runtime"_s,
    };
    // Taken with the app running, so that what its start wrote elsewhere is already part of the
    // listing.
    const QStringList before = treeState(home(), changing);

    ProfileRemoval removal(*store, progress, access, quitter, ProfileTeardown::system(), TimerScheduler::system(),
                           ProfileJobs::shared(), RemovalTimings{60, 0.05});
    bool endedFirst = false;
    // Looked up at the moment of the signal: afterwards the app is gone in either case, and the
    // order could no longer be told.
    QObject::connect(&removal, &ProfileRemoval::removed, [&] { endedFirst = workspace->isTerminated(*app); });
    // Connected after the lambda, and slots run in the order of their connection, so endedFirst is
    // set by the time the spy counts the signal.
    QSignalSpy removed(&removal, &ProfileRemoval::removed);
    removal.remove(work.id, true);
    // Read before the event loop runs again, so no look at the app can have replaced this notice
    // yet.
    EXPECT_EQ(engine.notice(), u"Quitting “Work” before removing…"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return removed.size() == 1; }, timeout));

    EXPECT_TRUE(endedFirst);
    EXPECT_EQ(engine.notice(), u"Removed “Work” and moved its data to the Trash."_s);
    EXPECT_FALSE(store->profile(work.id));
    EXPECT_TRUE(store->profile(other.id));
    EXPECT_FALSE(files::exists(base));
    EXPECT_EQ(readFile(trash + u"/files/desktop/Local State"_s), "{}");
    EXPECT_EQ(readFile(trash + u"/files/code/settings.json"_s), "{}");
    EXPECT_TRUE(files::isFolder(trash + u"/files/"_s + QFileInfo(base).fileName()));
    EXPECT_FALSE(files::exists(RuntimeManager::copyFolder(work)));
    EXPECT_FALSE(files::exists(launcher));
    EXPECT_FALSE(files::exists(menu::entryPath(launcherEntryId(work))));
    EXPECT_EQ(treeState(home(), changing), before);
}

TEST_F(RemovalEndToEnd, AProfileThatIgnoresTheQuitStaysWithItsData) {
    // The variable makes the fixture app ignore SIGTERM, the request to quit.
    const Profile stubborn =
        addWithData(u"Stubborn"_s, {{QUuid::createUuid(), QString::fromLatin1(fixtureIgnoreTermVariable), u"1"_s}});
    Engine& engine = startEngine();
    SharedEngineAccess access(engine);
    EngineQuitter quitter(engine);
    engine.open(stubborn);
    const std::optional<RunningApplication> app = waitUntilRunning(stubborn);
    ASSERT_TRUE(app);
    // Once its record is written it ignores SIGTERM.
    ASSERT_TRUE(QTest::qWaitFor([&] { return startsOf(stubborn).size() == 1; }, timeout));
    waitPastVerification();

    // Five looks, 0.02 apart, so the removal gives up quickly.
    ProfileRemoval removal(*store, progress, access, quitter, ProfileTeardown::system(), TimerScheduler::system(),
                           ProfileJobs::shared(), RemovalTimings{5, 0.02});
    removal.remove(stubborn.id, true);
    // A removal that gives up emits no removed signal to wait for; the end of the waiting is the
    // sign.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !removal.isWaiting(stubborn.id); }, timeout));

    EXPECT_EQ(engine.notice(), u"“Stubborn” didn't quit. Save your work, quit it, then remove it."_s);
    // Giving up does not turn into a forced end: the app goes on running, and its copy below is
    // still there for it.
    EXPECT_FALSE(workspace->isTerminated(*app));
    EXPECT_TRUE(store->profile(stubborn.id));
    EXPECT_TRUE(files::exists(stubborn.desktopDir + u"/Local State"_s));
    EXPECT_TRUE(files::exists(RuntimeManager::copyFolder(stubborn)));
}
