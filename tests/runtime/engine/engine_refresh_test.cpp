#include "engine_fixture.h"
#include "hang_deadline.h"
#include "scoped_variable.h"
#include "test_home.h"
#include "unprivileged_run.h"

#include "platform/file_ops.h"
#include "platform/linux/proc_files.h"
#include "platform/linux/spawn.h"
#include "platform/property_list.h"
#include "platform/tools.h"
#include "profiles/app_paths.h"
#include "runtime/app_copy/app_copy_upkeep.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/engine/isolation_check.h"
#include "runtime/shell/shell_script.h"

#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <csignal>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

constexpr int timeout = hangDeadlineMs;
const QString strayNotice = QStringLiteral("Claude started for “Work” without its account (Dock or self-update). "
                                           "Reopening it properly.");

// Starts a program the way the Dock or an updater would: no arguments, our own environment and the extra variables.
qint32 startBare(const QString& program, ProcessGuard& guard, const QMap<QString, QString>& variables = {}) {
    const qint32 pid = proc::spawn(program, {}, proc::overlaidEnvironment(variables)).pid;
    guard.add(pid);
    return pid;
}

bool alive(qint32 pid) {
    return ::kill(pid, 0) == 0 && !QString::fromLatin1(readFile(QStringLiteral("/proc/%1/stat").arg(pid)))
                                       .section(u')', -1)
                                       .trimmed()
                                       .startsWith(u'Z');
}

// The machine's workspace, whose next listing also names a Claude whose arguments cannot be read: not seen as ended,
// but with neither arguments nor an executable left. Either it ended right after it was listed, as the kernel shows a
// process in the middle of ending, and a second look no longer finds it; or it stays listed, as a Claude we may not
// inspect does.
class UnreadableClaude final : public WorkspaceOver {
public:
    enum class Listing { once, throughout };
    UnreadableClaude(Workspace& machine, RunningApplication ending, Listing listing)
        : WorkspaceOver(machine), m_ending(ending), m_listing(listing) {}

    QList<RunningApplication> runningApplications() override {
        QList<RunningApplication> apps = m_machine.runningApplications();
        if (std::exchange(m_listEnding, m_listing == Listing::throughout))
            apps.append(m_ending);
        return apps;
    }
    std::optional<RunningApplication> runningApplication(qint32 pid) override {
        if (m_listing == Listing::throughout && pid == m_ending.processIdentifier)
            return m_ending;
        return m_machine.runningApplication(pid);
    }
    bool isTerminated(const RunningApplication& app) override {
        return !app.sameProcess(m_ending) && m_machine.isTerminated(app);
    }

private:
    RunningApplication m_ending;
    Listing m_listing;
    bool m_listEnding = true;
};

class StrayTest : public EngineTest {
protected:
    // Starts the profile's copy without its data-folder argument, ignoring polite requests to quit.
    qint32 startStray(const Profile& profile) {
        settings->setUseProfileIcons(true);
        RuntimeManager::build(profile, claudeApp);
        const qint32 pid = startBare(RuntimeManager::copyAppPath(profile) + QStringLiteral("/Contents/MacOS/Claude"),
                                     guard, {{QString::fromLatin1(fixtureIgnoreTermVariable), QStringLiteral("1")}});
        EXPECT_TRUE(waitForFixtureRecord(pid));
        return pid;
    }

    void recordNotices(Engine& engine) {
        QObject::connect(&engine, &Engine::noticeChanged, [this, &engine] { notices.append(engine.notice()); });
    }

    ProcessGuard guard;
    QStringList notices;
};

TEST_F(StrayTest, AYoungStrayIsReportedOnceEndedAndReopenedWithItsDataFolder) {
    const Profile profile = addProfile(QStringLiteral("Work"));
    const qint32 stray = startStray(profile);
    engine = std::make_unique<Engine>(*store, *settings, *workspace, defaults, prompter, clock, copies, shortTimings());
    recordNotices(*engine);
    engine->start();

    // Mapped by its bundle, although it runs without the profile's data folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.contains(strayNotice); }, timeout));
    ASSERT_TRUE(QTest::qWaitFor([&] { return startsOf(profile).size() == 1; }, timeout));
    const std::optional<RunningApplication> reopened = waitUntilRunning(profile);
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return engine->running().value(profile.id).processIdentifier != stray; }, timeout));
    EXPECT_FALSE(alive(stray));
    EXPECT_EQ(engine->running().value(profile.id).bundleURL, RuntimeManager::copyAppPath(profile));
    for (int refresh = 0; refresh < 5; ++refresh)
        engine->refresh();
    EXPECT_EQ(notices.count(strayNotice), 1);
}

TEST_F(StrayTest, AnOlderStrayIsAskedToQuitAndBroughtToTheFrontWhenItStays) {
    const Profile profile = addProfile(QStringLiteral("Work"));
    const qint32 stray = startStray(profile);
    clock.set(QDateTime::currentDateTimeUtc().addSecs(60));
    startEngine();
    recordNotices(*engine);

    // It ignores the request, so after the wait the profile's open finds it running and only activates it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows->activated.contains(stray); }, timeout));
    EXPECT_TRUE(alive(stray));
    EXPECT_TRUE(startsOf(profile).isEmpty());
    EXPECT_EQ(engine->running().value(profile.id).processIdentifier, stray);
}

// Claude starts its crash reporter detached: the reporter's parent runs from no bundle (init, after a double fork; the
// test here), it has no data-folder argument, and it runs another program of the copy than Claude.
TEST_F(StrayTest, AHelperThatACopysClaudeStartedOnItsOwnRunsOnUntouched) {
    const Profile profile = addProfile(QStringLiteral("Work"));
    settings->setUseProfileIcons(true);
    files::copyItem(QStringLiteral("/bin/sleep"), claudeApp + QStringLiteral("/Contents/MacOS/crashpad_handler"));
    RuntimeManager::build(profile, claudeApp);
    const QString helperProgram =
        RuntimeManager::copyAppPath(profile) + QStringLiteral("/Contents/MacOS/crashpad_handler");
    const qint32 helper = proc::spawn(helperProgram, {QStringLiteral("600")}, proc::overlaidEnvironment({})).pid;
    guard.add(helper);
    ASSERT_TRUE(QTest::qWaitFor([&] { return proc::executable(helper) == helperProgram; }, timeout));

    engine = std::make_unique<Engine>(*store, *settings, *workspace, defaults, prompter, clock, copies, shortTimings());
    recordNotices(*engine);
    engine->start();
    while (engine->tick() < 12)
        engine->refresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine->tick() > 13; }, timeout));
    EXPECT_EQ(notices.join(u'\n').toStdString(), "");
    EXPECT_TRUE(engine->running().isEmpty());
    EXPECT_TRUE(startsOf(profile).isEmpty());
    EXPECT_TRUE(alive(helper));
    EXPECT_FALSE(engine->isDesktopFolderInUse(paths::claudeDesktopDefaultURL()));

    // The copy's Claude itself, started the same way, is still a stray.
    startStray(profile);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices.contains(strayNotice); }, timeout));
    EXPECT_TRUE(alive(helper));
}

// The system names a running program's file with every link resolved: where the home folder is a link (/home to
// /var/home), a copy's process lies in another form of the app-copy folder than the engine's paths name.
TEST_F(StrayTest, WhereTheHomeFolderIsALinkACopysProcessIsStillKnownByItsBundle) {
    const QString linked = home() + QStringLiteral("/linked");
    ASSERT_TRUE(QFile::link(home(), linked));
    const ScopedVariable linkedHome("HOME", linked);
    const Profile profile = addProfile(QStringLiteral("Work"));
    const qint32 stray = startStray(profile);
    clock.set(QDateTime::currentDateTimeUtc().addSecs(60));
    engine = std::make_unique<Engine>(*store, *settings, *workspace, defaults, prompter, clock, copies, shortTimings());
    recordNotices(*engine);
    engine->start();

    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.contains(strayNotice); }, timeout));
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows->activated.contains(stray); }, timeout));
    const RunningApplication running = engine->running().value(profile.id);
    ASSERT_EQ(running.processIdentifier, stray);
    EXPECT_FALSE(running.bundleURL.value_or(QString()).startsWith(linked));
    const QList<IsolationCheck::Item> items = IsolationCheck::run(profile, *store, engine->running(), true);
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.last().title, QStringLiteral("Own app copy and Dock icon"));
    EXPECT_TRUE(items.last().ok) << qPrintable(items.last().detail);
}

// The first process found running this executable with the argument.
std::optional<qint32> processRunning(const QString& executable, const QString& argument) {
    for (const qint32 pid : proc::processIds()) {
        const std::optional<QByteArray> commandLine = proc::readFile(pid, "cmdline");
        if (proc::executable(pid) == executable && commandLine &&
            commandLine->split('\0').contains(QFile::encodeName(argument)))
            return pid;
    }
    return std::nullopt;
}

// A viewer has the copy's launch script as its argument, where an interpreter running it would; it runs no Claude.
TEST_F(StrayTest, AViewerOfACopysLaunchScriptIsNeverTakenForItsClaude) {
    const Profile profile = addProfile(QStringLiteral("Work"));
    settings->setUseProfileIcons(true);
    RuntimeManager::build(profile, claudeApp);
    const QString script = RuntimeManager::copyAppPath(profile) + QStringLiteral("/Contents/MacOS/QuorvelLaunch");
    QProcess tail;
    tail.start(QStringLiteral("/usr/bin/tail"), {QStringLiteral("-f"), script});
    // less pages only on a terminal, which script gives it.
    QProcess terminal;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
    terminal.setProcessEnvironment(environment);
    terminal.start(QStringLiteral("/usr/bin/script"),
                   {QStringLiteral("-q"), QStringLiteral("-c"),
                    QStringLiteral("exec /usr/bin/less ") + shellQuote(script), QStringLiteral("/dev/null")});
    ASSERT_TRUE(tail.waitForStarted() && terminal.waitForStarted());
    std::optional<qint32> viewers[2];
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            viewers[0] = processRunning(QStringLiteral("/usr/bin/tail"), script);
            viewers[1] = processRunning(QStringLiteral("/usr/bin/less"), script);
            return viewers[0] && viewers[1];
        },
        timeout));

    engine = std::make_unique<Engine>(*store, *settings, *workspace, defaults, prompter, clock, copies, shortTimings());
    recordNotices(*engine);
    engine->start();
    // Past a copy check, with the timer's refreshes in between.
    while (engine->tick() < 12)
        engine->refresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine->tick() > 13; }, timeout));
    EXPECT_EQ(notices.join(u'\n').toStdString(), "");
    EXPECT_TRUE(engine->running().isEmpty());
    EXPECT_TRUE(startsOf(profile).isEmpty());
    for (const std::optional<qint32>& viewer : viewers)
        EXPECT_TRUE(alive(*viewer)) << *viewer;

    ::kill(*viewers[1], SIGKILL);
    terminal.waitForFinished();
}

TEST_F(EngineTest, MapsClaudeProcessesToProfilesByTheirDataFolder) {
    ProcessGuard guard;
    Profile work = addProfile(QStringLiteral("Work"));
    const Profile plain = addProfile(QStringLiteral("Plain"));
    Engine& engine = startEngine();
    const QString executable = claudeApp + QStringLiteral("/Contents/MacOS/Claude");

    // The installed Claude started by the user belongs to no profile while none uses the default folder.
    const qint32 bare = startBare(executable, guard);
    ASSERT_TRUE(waitForFixtureRecord(bare));
    engine.refresh();
    EXPECT_TRUE(engine.running().isEmpty());
    EXPECT_TRUE(engine.isDesktopFolderInUse(paths::claudeDesktopDefaultURL()));
    EXPECT_FALSE(engine.isDesktopFolderInUse(work.desktopDir));

    work.desktopDir = paths::claudeDesktopDefaultURL();
    store->update(work);
    engine.refresh();
    EXPECT_EQ(engine.running().value(work.id).processIdentifier, bare);

    // A data folder named through a symbolic link is the profile's folder.
    files::createFolders(plain.desktopDir);
    makeLink(QFileInfo(plain.desktopDir).absolutePath(), home() + QStringLiteral("/alias"));
    const QString viaLink = home() + QStringLiteral("/alias/") + QFileInfo(plain.desktopDir).fileName();
    const qint32 linked =
        proc::spawn(executable, {QStringLiteral("--user-data-dir=") + viaLink}, proc::overlaidEnvironment({})).pid;
    guard.add(linked);
    ASSERT_TRUE(waitForFixtureRecord(linked));
    engine.refresh();
    EXPECT_EQ(engine.running().value(plain.id).processIdentifier, linked);
    EXPECT_TRUE(engine.isDesktopFolderInUse(plain.desktopDir));
    EXPECT_TRUE(engine.isDesktopFolderInUse(viaLink));
    EXPECT_FALSE(engine.isDesktopFolderInUse(home() + QStringLiteral("/elsewhere")));

    // The frontmost Claude instance makes its profile the active one and is remembered for sign-in links.
    windows->active = linked;
    engine.refresh();
    EXPECT_EQ(engine.activeID(), plain.id);
    EXPECT_EQ(engine.lastClaudePid(), linked);
    windows->active.reset();
    engine.refresh();
    EXPECT_EQ(engine.activeID(), plain.id);
    EXPECT_EQ(engine.lastClaudePid(), linked);
}

// Tests run side by side, and a user's own Claude may run too: the engine under test sees only its test's Claudes.
TEST_F(EngineTest, ClaudesOutsideTheTestsHomeAreNeitherMappedNorCounted) {
    ProcessGuard guard;
    const QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString neighbour = makeFixtureApp(elsewhere.path());
    const qint32 bare = startBare(neighbour + QStringLiteral("/Contents/MacOS/Claude"), guard);
    ASSERT_TRUE(waitForFixtureRecord(bare));
    Profile work = addProfile(QStringLiteral("Work"));
    work.desktopDir = paths::claudeDesktopDefaultURL();
    store->update(work);

    Engine& engine = startEngine();
    engine.refresh();
    EXPECT_TRUE(engine.running().isEmpty());
    EXPECT_FALSE(engine.isDesktopFolderInUse(paths::claudeDesktopDefaultURL()));
}

TEST_F(EngineTest, AnUnreadableClaudeUsesEveryFolderWhileItIsListedAndNotExiting) {
    const Profile work = addProfile(QStringLiteral("Work"));
    const RunningApplication ended = workspace->openApplication(claudeApp, {});
    ASSERT_TRUE(waitForFixtureRecord(ended.processIdentifier));
    ASSERT_TRUE(workspace->forceTerminate(ended));
    // Reaped: nothing of it can be read, not even whether it exits.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(ended.processIdentifier)); }, timeout));

    // Ended while it was looked at: it uses no folder.
    UnreadableClaude endingMeanwhile(*workspace, ended, UnreadableClaude::Listing::once);
    const Engine engine(*store, *settings, endingMeanwhile, defaults, prompter, clock, copies, shortTimings());
    EXPECT_FALSE(engine.isDesktopFolderInUse(work.desktopDir));

    // Still listed: what it uses is unknown, so it may use any folder.
    UnreadableClaude stillListed(*workspace, ended, UnreadableClaude::Listing::throughout);
    const Engine stillListedEngine(*store, *settings, stillListed, defaults, prompter, clock, copies, shortTimings());
    EXPECT_TRUE(stillListedEngine.isDesktopFolderInUse(work.desktopDir));
    EXPECT_TRUE(stillListedEngine.isDesktopFolderInUse(home() + QStringLiteral("/elsewhere")));

    // Still listed but exiting, as a process is from its exit until it is reaped: it writes nothing any more.
    const pid_t exited = ::fork();
    ASSERT_GE(exited, 0);
    if (exited == 0)
        ::_exit(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [exited] {
            const std::optional<proc::ProcessStat> status = proc::stat(exited);
            return status && status->hasEnded();
        },
        timeout));
    RunningApplication exiting = ended;
    exiting.processIdentifier = exited;
    exiting.startTime = proc::stat(exited)->startTime;
    UnreadableClaude exitingListed(*workspace, exiting, UnreadableClaude::Listing::throughout);
    const Engine exitingEngine(*store, *settings, exitingListed, defaults, prompter, clock, copies, shortTimings());
    EXPECT_FALSE(exitingEngine.isDesktopFolderInUse(work.desktopDir));
    EXPECT_FALSE(exitingEngine.isDesktopFolderInUse(home() + QStringLiteral("/elsewhere")));
    ASSERT_EQ(::waitpid(exited, nullptr, 0), exited);
}

// Programs that start many short-lived processes bring launch notices in bursts. Each refresh reads the whole process
// table anyway, so a burst makes one.
TEST_F(EngineTest, ABurstOfLaunchNoticesMakesOneRefresh) {
    EngineTimings quiet = shortTimings();
    quiet.refreshInterval = std::chrono::hours(1);
    Engine& engine = startEngine(quiet);
    RunningApplication launched;
    launched.processIdentifier = 1;
    launched.bundleIdentifier = QStringLiteral("com.anthropic.claudefordesktop");
    launched.bundleURL = claudeApp;
    const auto burst = [&] {
        for (int launch = 0; launch < 50; ++launch) {
            emit workspace->willLaunchApplication(claudeApp);
            emit workspace->didLaunchApplication(launched);
            emit workspace->didTerminateApplication(launched);
            emit workspace->didActivateApplication(launched);
        }
    };
    const auto settle = [] {
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
    };

    const qint64 before = engine.tick();
    burst();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.tick() > before; }, timeout));
    settle();
    EXPECT_EQ(engine.tick(), before + 1);

    // A refresh made meanwhile answers the notices before it.
    burst();
    engine.refresh();
    settle();
    EXPECT_EQ(engine.tick(), before + 2);
}

// A stand-in for the sealing tool that notes each start in "<folder>/starts" and runs the real one once
// "<folder>/release" exists; it fails at once while "<folder>/fail" exists, and after a minute without a release, so
// that a test that hangs leaves no tool waiting.
QString heldCodesign(const QString& folder) {
    const QString script = folder + QStringLiteral("/codesign");
    writeFile(script, QStringLiteral("#!/bin/sh\n"
                                     "echo started >> '%1/starts'\n"
                                     "[ -e '%1/fail' ] && exit 1\n"
                                     "i=0\n"
                                     "while [ ! -e '%1/release' ]; do\n"
                                     "  i=$((i + 1)); [ $i -gt 600 ] && exit 1\n"
                                     "  sleep 0.1\n"
                                     "done\n"
                                     "exec '%2' \"$@\"\n")
                          .arg(folder, tools::path(tools::Tool::codesign))
                          .toUtf8());
    files::setMode(script, 0755);
    return script;
}

int startsIn(const QString& folder) {
    return int(files::readAll(folder + QStringLiteral("/starts"), files::readLimit::record)
                   .value_or(QByteArray())
                   .count('\n'));
}

// Refreshes until one of them has started the copy check, and waits until the check has been made.
void refreshThroughACheck(Engine& engine) {
    const qint64 checks = engine.copyChecks();
    do
        engine.refresh();
    while (engine.tick() % 10 != 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.copyChecks() > checks; }, timeout));
}

// Timings under which only the test refreshes the engine.
EngineTimings refreshedByTheTest() {
    EngineTimings timings = shortTimings();
    timings.refreshInterval = std::chrono::hours(1);
    return timings;
}

TEST_F(EngineTest, TheCopyCheckRunsOnTheFirstAndEveryTenthRefresh) {
    settings->setUseProfileIcons(true);
    const Profile profile = addProfile(QStringLiteral("Work"));
    const QString older = makeFixtureApp(home() + QStringLiteral("/Old"), {.shortVersion = QStringLiteral("5.1000.0")});
    RuntimeManager::build(profile, older);
    ASSERT_TRUE(RuntimeManager::isOutdated(profile, claudeApp));
    Engine& engine = startEngine(refreshedByTheTest());
    // The first refresh checked the copies and rebuilt the closed, outdated one in the background.
    EXPECT_EQ(engine.tick(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.copyChecks() == 1; }, timeout));
    EXPECT_TRUE(engine.rebuilding().contains(profile.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.rebuilding().isEmpty(); }, timeout));
    EXPECT_FALSE(RuntimeManager::isOutdated(profile, claudeApp));

    RuntimeManager::build(profile, older);
    while (engine.tick() % 10 != 0)
        engine.refresh();
    // Whatever those refreshes started has ended and reported back.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.copyChecks(), 1);
    EXPECT_TRUE(RuntimeManager::isOutdated(profile, claudeApp));
    engine.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.copyChecks() == 2; }, timeout));
    EXPECT_TRUE(engine.rebuilding().contains(profile.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.rebuilding().isEmpty(); }, timeout));
    EXPECT_FALSE(RuntimeManager::isOutdated(profile, claudeApp));
}

TEST_F(EngineTest, AnOutdatedCopyOfARunningProfileWaitsInOutdatedUntilItCloses) {
    settings->setUseProfileIcons(true);
    const Profile profile = addProfile(QStringLiteral("Work"));
    Engine& engine = startEngine(refreshedByTheTest());
    engine.open(profile);
    ASSERT_TRUE(waitUntilRunning(profile));

    makeFixtureApp(home() + QStringLiteral("/Applications"), {.shortVersion = QStringLiteral("5.1300.0")});
    ASSERT_NO_FATAL_FAILURE(refreshThroughACheck(engine));
    EXPECT_EQ(engine.outdated(), ProfileIdSet{profile.id});
    EXPECT_TRUE(RuntimeManager::isOutdated(profile, claudeApp));

    engine.quit(profile);
    ASSERT_TRUE(refreshUntilClosed(profile, timeout));
    ASSERT_NO_FATAL_FAILURE(refreshThroughACheck(engine));
    EXPECT_TRUE(engine.outdated().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.rebuilding().isEmpty(); }, timeout));
    EXPECT_FALSE(RuntimeManager::isOutdated(profile, claudeApp));
}

// "Restart to Update" quits the profile and opens it again on a copy of the new Claude. A look at the copies between
// the end of the old process and that open leaves the copy to the open, which a rebuild started then would turn away.
TEST_F(EngineTest, ACopyCheckDuringARestartLeavesTheCopyToTheReopen) {
    settings->setUseProfileIcons(true);
    const Profile profile =
        addProfile(QStringLiteral("Work"),
                   {{QUuid::createUuid(), QString::fromLatin1(fixtureEndSlowlyVariable), QStringLiteral("1")}});
    EngineTimings timings = refreshedByTheTest();
    // The restart looks for the end of the old process seldom enough for the test to make a check before it does.
    timings.restartChecks = 6;
    timings.restartCheckInterval = std::chrono::seconds(5);
    Engine& engine = startEngine(timings);
    engine.open(profile);
    const std::optional<RunningApplication> app = waitUntilRunning(profile);
    ASSERT_TRUE(app);
    ProcessGuard guard;
    guard.add(app->processIdentifier);
    // Its record says it ends slowly by now: a restart's quit leaves it running until the test ends it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return startsOf(profile).size() == 1; }, timeout));
    makeFixtureApp(home() + QStringLiteral("/Applications"), {.shortVersion = QStringLiteral("5.1300.0")});
    const QString held = makeFolder(home() + QStringLiteral("/held"));
    tools::setPath(tools::Tool::codesign, heldCodesign(held));

    engine.restart(profile);
    ::kill(app->processIdentifier, SIGKILL);
    ASSERT_TRUE(refreshUntilClosed(profile, timeout));
    ASSERT_NO_FATAL_FAILURE(refreshThroughACheck(engine));
    EXPECT_FALSE(engine.rebuilding().contains(profile.id));

    writeFile(held + QStringLiteral("/release"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return engine.isRunning(profile) &&
                   engine.running().value(profile.id).processIdentifier != app->processIdentifier;
        },
        timeout))
        << engine.notice().toStdString();
    EXPECT_FALSE(RuntimeManager::isOutdated(profile, claudeApp));
}

TEST_F(EngineTest, TheCopyCheckLeavesACopyThatIsBeingRebuiltToItsJob) {
    settings->setUseProfileIcons(true);
    const Profile profile = addProfile(QStringLiteral("Work"));
    // A copy of an older Claude whose record has another layout: the first check rebuilds it in the background, and
    // until that job ends the copy is still older than Claude.
    const QString older = makeFixtureApp(home() + QStringLiteral("/Old"), {.shortVersion = QStringLiteral("5.1000.0")});
    RuntimeManager::build(profile, older);
    writeFile(RuntimeManager::copyFolder(profile) + QStringLiteral("/meta.json"), R"({"shape": 1})");
    ASSERT_TRUE(RuntimeManager::needsRebuild(profile));
    const QString held = makeFolder(home() + QStringLiteral("/held"));
    tools::setPath(tools::Tool::codesign, heldCodesign(held));

    Engine& engine = startEngine(refreshedByTheTest());
    ASSERT_TRUE(QTest::qWaitFor([&] { return startsIn(held) == 1; }, timeout));
    EXPECT_TRUE(engine.rebuilding().contains(profile.id));
    // The checks made meanwhile start no second build of the copy under the running job.
    for (int check = 0; check < 2; ++check)
        ASSERT_NO_FATAL_FAILURE(refreshThroughACheck(engine));
    EXPECT_EQ(appVersion(RuntimeManager::copyAppPath(profile)), QStringLiteral("5.1000.0+27"));

    writeFile(held + QStringLiteral("/release"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.rebuilding().isEmpty(); }, timeout));
    ASSERT_NO_FATAL_FAILURE(refreshThroughACheck(engine));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(startsIn(held), 1);
    EXPECT_FALSE(RuntimeManager::needsRebuild(profile));
    EXPECT_FALSE(RuntimeManager::isOutdated(profile, claudeApp));
    EXPECT_EQ(appVersion(RuntimeManager::copyAppPath(profile)), QStringLiteral("5.1231.2+27"));
}

// On a file system without clones each rebuild is a full copy of Claude: while three run, links and opens are answered
// at once.
TEST_F(EngineTest, OutdatedCopiesAreRebuiltInTheBackgroundWhileLinksAreAnswered) {
    settings->setUseProfileIcons(true);
    const QString older = makeFixtureApp(home() + QStringLiteral("/Old"), {.shortVersion = QStringLiteral("5.1000.0")});
    QList<Profile> profiles;
    for (const QString& name : {QStringLiteral("Work"), QStringLiteral("Play"), QStringLiteral("Home")}) {
        profiles.append(addProfile(name));
        RuntimeManager::build(profiles.last(), older);
        ASSERT_TRUE(RuntimeManager::isOutdated(profiles.last(), claudeApp));
    }
    const QString held = makeFolder(home() + QStringLiteral("/held"));
    tools::setPath(tools::Tool::codesign, heldCodesign(held));

    Engine& engine = startEngine();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.copyChecks() >= 1; }, timeout));
    for (const Profile& profile : profiles)
        EXPECT_TRUE(engine.rebuilding().contains(profile.id)) << qPrintable(profile.name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return startsIn(held) >= 1; }, timeout));
    engine.handleURL(QStringLiteral("quorvel://open?profile=play"));
    EXPECT_EQ(engine.notice(), QStringLiteral("Updating “Play” for the Dock. Try again in a few seconds."));
    EXPECT_TRUE(engine.pending().isEmpty());

    writeFile(held + QStringLiteral("/release"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.rebuilding().isEmpty(); }, timeout));
    for (const Profile& profile : profiles) {
        EXPECT_FALSE(RuntimeManager::isOutdated(profile, claudeApp)) << qPrintable(profile.name);
        EXPECT_FALSE(RuntimeManager::needsRebuild(profile)) << qPrintable(profile.name);
    }
}

// Claude installed read-only by the administrator, a normal user, and a copy whose seal fails: the failed build is
// not tried again at every check, only once Claude has changed.
TEST_F(EngineTest, AFailedBuildIsTriedAgainOnlyOnceTheInstalledClaudeChanges) {
    settings->setUseProfileIcons(true);
    const Profile profile = addProfile(QStringLiteral("Work"));
    const QString older = makeFixtureApp(home() + QStringLiteral("/Old"), {.shortVersion = QStringLiteral("5.1000.0")});
    RuntimeManager::build(profile, older);
    makeReadOnly(claudeApp);
    const QString held = makeFolder(home() + QStringLiteral("/held"));
    const QString codesign = heldCodesign(held);
    writeFile(held + QStringLiteral("/fail"));

    // A whole copy of Claude is built twice as a normal user. Each wait ends only a hang; the run as a whole is cut
    // off a while after one would have, still before the test's own time is up.
    constexpr int buildTimeout = timeout;
    runUnprivileged(
        [&] {
            tools::setPath(tools::Tool::codesign, codesign);
            Engine& engine = startEngine(refreshedByTheTest());
            ASSERT_TRUE(QTest::qWaitFor([&] { return engine.copyChecks() == 1 && engine.rebuilding().isEmpty(); },
                                        buildTimeout));
            EXPECT_EQ(startsIn(held), 1);
            // The clone was made, its seal was not: the copy of the older Claude is still there, and still older.
            EXPECT_FALSE(RuntimeManager::needsRebuild(profile));
            EXPECT_TRUE(RuntimeManager::isOutdated(profile, claudeApp));
            EXPECT_EQ(appVersion(RuntimeManager::copyAppPath(profile)), QStringLiteral("5.1000.0+27"));

            ASSERT_NO_FATAL_FAILURE(refreshThroughACheck(engine));
            EXPECT_TRUE(engine.rebuilding().isEmpty());
            EXPECT_EQ(startsIn(held), 1);

            // An update of Claude (here by its owner, who may open its folders again) brings a new version.
            files::setMode(claudeApp + QStringLiteral("/Contents"), 0755);
            files::setMode(claudeApp + QStringLiteral("/Contents/Info.plist"), 0644);
            QVariantMap info = *plist::readDictionary(claudeApp + QStringLiteral("/Contents/Info.plist"));
            info.insert(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("5.1300.0"));
            files::writeAtomically(claudeApp + QStringLiteral("/Contents/Info.plist"),
                                   plist::serialize(info, plist::Format::Xml));
            files::removeItem(held + QStringLiteral("/fail"));
            writeFile(held + QStringLiteral("/release"));
            ASSERT_NO_FATAL_FAILURE(refreshThroughACheck(engine));
            ASSERT_TRUE(QTest::qWaitFor([&] { return engine.rebuilding().isEmpty(); }, buildTimeout));
            EXPECT_EQ(startsIn(held), 2);
            EXPECT_FALSE(RuntimeManager::needsRebuild(profile));
            EXPECT_EQ(appVersion(RuntimeManager::copyAppPath(profile)), QStringLiteral("5.1300.0+27"));
        },
        buildTimeout + 40000);
}

// Claude updated file by file, and a check of the copies between two of its files: the copy made then holds parts of
// two Claudes, and the next opening of the profile gives it a copy of the whole Claude now installed.
TEST_F(EngineTest, ACopyMadeInTheMiddleOfAnUpdateIsMadeAgainAtTheNextOpen) {
    settings->setUseProfileIcons(true);
    const Profile profile = addProfile(QStringLiteral("Work"));
    const QString program = QStringLiteral("/Contents/Resources/app.asar");
    writeFile(claudeApp + program, "Claude 5.1231.2");
    RuntimeManager::build(profile, claudeApp);
    Engine& engine = startEngine(refreshedByTheTest());
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.copyChecks() == 1; }, timeout));

    QVariantMap info = *plist::readDictionary(claudeApp + QStringLiteral("/Contents/Info.plist"));
    info.insert(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("5.1300.0"));
    files::writeInPlace(claudeApp + QStringLiteral("/Contents/Info.plist"), plist::serialize(info, plist::Format::Xml));
    ASSERT_NO_FATAL_FAILURE(refreshThroughACheck(engine));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.rebuilding().isEmpty(); }, timeout));
    const QString copy = RuntimeManager::copyAppPath(profile);
    EXPECT_EQ(appVersion(copy), QStringLiteral("5.1300.0+27"));
    EXPECT_EQ(readFile(copy + program), "Claude 5.1231.2");

    writeFile(claudeApp + program, "Claude 5.1300.0");
    engine.open(profile);
    ASSERT_TRUE(waitUntilRunning(profile));
    EXPECT_EQ(readFile(copy + program), "Claude 5.1300.0");
    EXPECT_EQ(engine.running().value(profile.id).bundleURL, copy);
}

// While an update writes Claude's files, the copies wait; once Claude has been still for a while, each is made once,
// from the whole new Claude.
TEST_F(EngineTest, CopiesWaitUntilAnUpdateOfClaudeHasEnded) {
    settings->setUseProfileIcons(true);
    const Profile profile = addProfile(QStringLiteral("Work"));
    const QString program = QStringLiteral("/Contents/Resources/app.asar");
    writeFile(claudeApp + program, "Claude 5.1231.2");
    RuntimeManager::build(profile, claudeApp);
    const QString held = makeFolder(home() + QStringLiteral("/held"));
    writeFile(held + QStringLiteral("/release"));
    tools::setPath(tools::Tool::codesign, heldCodesign(held));
    EngineTimings timings = refreshedByTheTest();
    timings.claudeStillFor = std::chrono::milliseconds(3000);
    Engine& engine = startEngine(timings);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.copyChecks() == 1; }, timeout));

    // The update: a new version first, then one file after another for a few seconds, each check meanwhile waiting.
    QVariantMap info = *plist::readDictionary(claudeApp + QStringLiteral("/Contents/Info.plist"));
    info.insert(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("5.1300.0"));
    files::writeInPlace(claudeApp + QStringLiteral("/Contents/Info.plist"), plist::serialize(info, plist::Format::Xml));
    engine.refresh();
    for (int file = 0; file < 20; ++file) {
        writeFile(claudeApp + QStringLiteral("/Contents/Resources/part-%1").arg(file), "new");
        QTest::qWait(200);
        if (file % 5 == 0) {
            while (engine.tick() % 10 != 0)
                engine.refresh();
            engine.refresh();
        }
    }
    writeFile(claudeApp + program, "Claude 5.1300.0");
    EXPECT_EQ(startsIn(held), 0);
    EXPECT_EQ(engine.copyChecks(), 1);

    const QString copy = RuntimeManager::copyAppPath(profile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.copyChecks() == 2 && engine.rebuilding().isEmpty(); }, timeout));
    EXPECT_EQ(startsIn(held), 1);
    EXPECT_EQ(readFile(copy + program), "Claude 5.1300.0");
    EXPECT_TRUE(files::exists(copy + QStringLiteral("/Contents/Resources/part-19")));
    EXPECT_FALSE(RuntimeManager::isOutdated(profile, claudeApp));
}

} // namespace
