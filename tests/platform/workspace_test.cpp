#include "app_signals.h"
#include "fake_window_activation.h"
#include "fixture_app.h"
#include "hang_deadline.h"
#include "hang_guard.h"
#include "special_files.h"
#include "test_home.h"
#include "unprivileged_run.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/linux/child_reaper.h"
#include "platform/linux/linux_workspace.h"
#include "platform/linux/proc_files.h"
#include "platform/linux/process_table.h"
#include "platform/linux/spawn.h"
#include "platform/linux/x11_window_activation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

constexpr int timeout = hangDeadlineMs;

bool listed(Workspace& workspace, qint32 pid) {
    return workspace.runningApplication(pid).has_value();
}

// The targets of a process's open descriptors.
QStringList openFiles(qint32 pid) {
    QStringList targets;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        targets.append(QFileInfo(folder + u'/' + fd).symLinkTarget());
    return targets;
}

TEST(ProcessTable, LeavesOutProcessesWithoutBundleAndHelpers) {
    using Entry = proc::ProcessEntry;
    const QString claude = QStringLiteral("/A/Claude.app");
    const QString copy = QStringLiteral("/R/Claude.app");
    const QList<Entry> processes{
        {1, 0, {}},       {10, 1, claude},  {11, 10, claude}, {12, 11, claude}, // main, zygote, renderer
        {13, 10, {}},     {14, 13, claude},                                     // started through a shell
        {20, 10, copy},                                                         // another bundle it started
        {30, 99, claude},                                                       // parent not listed
    };
    QList<qint32> pids;
    for (const Entry& entry : proc::applicationProcesses(processes))
        pids.append(entry.pid);
    EXPECT_EQ(pids, QList<qint32>({10, 14, 20, 30}));
}

TEST(Spawn, LaysVariablesOverOurEnvironmentSkippingBadNames) {
    ::setenv("QUORVEL_KEPT", "kept", 1);
    ::setenv("QUORVEL_REPLACED", "old", 1);
    const QList<QByteArray> environment = proc::overlaidEnvironment({{QStringLiteral("QUORVEL_REPLACED"), "new=1"},
                                                                     {QStringLiteral("QUORVEL_NEW"), QString()},
                                                                     {QString(), QStringLiteral("x")},
                                                                     {QStringLiteral("A=B"), QStringLiteral("y")}});
    EXPECT_TRUE(environment.contains("QUORVEL_KEPT=kept"));
    EXPECT_TRUE(environment.contains("QUORVEL_REPLACED=new=1"));
    EXPECT_FALSE(environment.contains("QUORVEL_REPLACED=old"));
    EXPECT_TRUE(environment.contains("QUORVEL_NEW="));
    for (const QByteArray& entry : environment)
        EXPECT_FALSE(entry.startsWith('=') || entry.startsWith("A=B")) << entry.constData();

    // Cleared variables of ours are left out; one that is also laid over takes the new value.
    ::setenv("QUORVEL_CLEARED", "secret", 1);
    const QList<QByteArray> cleared = proc::overlaidEnvironment(
        {{QStringLiteral("QUORVEL_REPLACED"), QStringLiteral("mine")}},
        {QStringLiteral("QUORVEL_CLEARED"), QStringLiteral("QUORVEL_REPLACED"), QStringLiteral("QUORVEL_ABSENT")});
    EXPECT_TRUE(cleared.contains("QUORVEL_KEPT=kept"));
    EXPECT_TRUE(cleared.contains("QUORVEL_REPLACED=mine"));
    for (const QByteArray& entry : cleared)
        EXPECT_FALSE(entry.startsWith("QUORVEL_CLEARED=") || entry.startsWith("QUORVEL_ABSENT=") ||
                     entry == "QUORVEL_REPLACED=old")
            << entry.constData();
}

TEST(Spawn, ReportsTheExecErrorWithItsOwnText) {
    const QString plain = home() + QStringLiteral("/not-executable");
    writeFile(plain, "data");
    const QList<std::pair<QString, QString>> cases{{home() + QStringLiteral("/missing"), "No such file or directory"},
                                                   {plain, "Permission denied"}};
    for (const auto& [program, reason] : cases) {
        try {
            proc::spawn(program, {}, {});
            ADD_FAILURE() << "started " << program.toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Cannot start “%1”: %2").arg(program, reason));
        }
    }
}

QStringList& loggedWarnings() {
    static QStringList warnings;
    return warnings;
}

void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg)
        loggedWarnings().append(message);
}

// Whether the child is gone for good; a zombie still waiting to be reaped is left as it is.
bool isReaped(qint32 pid) {
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD;
}

TEST(ChildReaper, ReapsAChildAndLetsGoOfItsDescriptorCleanly) {
    proc::ChildReaper reaper;
    proc::SpawnedProcess child = proc::spawn(QStringLiteral("/bin/true"), {}, {});
    const qint32 pid = child.pid;
    ASSERT_TRUE(child.pidfd.isValid());
    loggedWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    reaper.adopt(std::move(child));
    // The app's own event loop, run on for a few turns once the child is reaped: a notifier left watching the
    // closed descriptor would speak up in them.
    QEventLoop loop;
    bool reaped = false;
    int turnsAfter = 0;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        reaped = reaped || isReaped(pid);
        if (reaped && ++turnsAfter == 5)
            loop.quit();
    });
    check.start(10);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(reaped);
    EXPECT_EQ(loggedWarnings().join(u'\n').toStdString(), "");
}

// A kernel without process descriptors: the child is found by the poll instead.
TEST(ChildReaper, ReapsAChildWithoutADescriptorByPolling) {
    proc::ChildReaper reaper(20);
    proc::SpawnedProcess child = proc::spawn(QStringLiteral("/bin/true"), {}, {});
    const qint32 pid = child.pid;
    child.pidfd.reset();
    reaper.adopt(std::move(child));
    EXPECT_TRUE(QTest::qWaitFor([pid] { return isReaped(pid); }, timeout));
}

TEST(Workspace, OpensInANewSessionWithoutOurDescriptors) {
    const QString app = makeFixtureApp(home() + QStringLiteral("/Applications"));
    const QString secret = home() + QStringLiteral("/open-in-parent");
    writeFile(secret);
    const int inherited = ::open(QFile::encodeName(secret).constData(), O_RDONLY); // deliberately not close-on-exec
    ASSERT_GE(inherited, 0);
    LinuxWorkspace workspace(createWindowActivation(), 100);
    ProcessGuard guard;
    const RunningApplication opened = workspace.openApplication(app, {});
    guard.add(opened.processIdentifier);
    ::close(inherited);
    ASSERT_TRUE(waitForFixtureRecord(opened.processIdentifier));

    EXPECT_EQ(::getsid(opened.processIdentifier), opened.processIdentifier);
    const QStringList files = openFiles(opened.processIdentifier);
    EXPECT_FALSE(files.contains(secret));
    EXPECT_EQ(files.count(QStringLiteral("/dev/null")), 3);
    EXPECT_TRUE(workspace.forceTerminate(opened));
}

TEST(Workspace, RefusesABundleWithoutExecutableAndReportsAMissingOne) {
    LinuxWorkspace workspace(createWindowActivation(), 100);
    QSignalSpy didLaunch(&workspace, &Workspace::didLaunchApplication);
    const QString noName = makeFixtureApp(
        home(), {.name = QStringLiteral("NoName"), .extraInfo = {{QStringLiteral("CFBundleExecutable"), QVariant()}}});
    EXPECT_THROW(workspace.openApplication(noName, {}), Error);
    const QString gone = makeFixtureApp(home(), {.name = QStringLiteral("Gone")});
    files::removeItem(gone + QStringLiteral("/Contents/MacOS/Claude"));
    try {
        workspace.openApplication(gone, {});
        ADD_FAILURE() << "started a missing executable";
    } catch (const Error& error) {
        EXPECT_TRUE(error.message().endsWith(QStringLiteral("No such file or directory"))) << error.what();
    }
    EXPECT_EQ(didLaunch.count(), 0);
}

TEST(Workspace, ForceTerminatesWhatIgnoresTheRequestToQuit) {
    const QString app = makeFixtureApp(home() + QStringLiteral("/Applications"));
    LinuxWorkspace workspace(createWindowActivation(), 100);
    QSignalSpy didTerminate(&workspace, &Workspace::didTerminateApplication);
    ProcessGuard guard;
    const RunningApplication opened = workspace.openApplication(
        app, {{}, {{QString::fromLatin1(fixtureIgnoreTermVariable), QStringLiteral("1")}}, {}});
    guard.add(opened.processIdentifier);
    ASSERT_TRUE(waitForFixtureRecord(opened.processIdentifier));

    // A snapshot whose start time is not the process's own names another process: it is left alone.
    RunningApplication stale = opened;
    stale.startTime += 1;
    EXPECT_TRUE(workspace.isTerminated(stale));
    EXPECT_FALSE(workspace.forceTerminate(stale));

    EXPECT_TRUE(workspace.terminate(opened));
    EXPECT_FALSE(QTest::qWaitFor([&] { return workspace.isTerminated(opened); }, 300));
    EXPECT_TRUE(workspace.forceTerminate(opened));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return signalledPids(didTerminate).contains(opened.processIdentifier); }, timeout));
    EXPECT_FALSE(listed(workspace, opened.processIdentifier));
}

TEST(FixtureClaude, IgnoresTheRequestToQuitFromTheMomentItsRecordIsThere) {
    const QList<QByteArray> environment =
        proc::overlaidEnvironment({{QString::fromLatin1(fixtureIgnoreTermVariable), QStringLiteral("1")}});
    for (int start = 0; start < 30; ++start) {
        const proc::SpawnedProcess child = proc::spawn(fixtureProgram(), {}, environment);
        const QByteArray record =
            QFile::encodeName(fixtureRecordFolder() + QStringLiteral("/%1.record").arg(child.pid));
        // Signalled the moment its record appears, as a test that waits for the record would.
        QElapsedTimer waited;
        waited.start();
        while (::access(record.constData(), F_OK) != 0 && waited.elapsed() < timeout) {
        }
        ::kill(child.pid, SIGTERM);
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL) << "start " << start;
    }
}

TEST(Workspace, AnAppThatExitsAtOnceIsReportedTerminatedAndReaped) {
    const QString app = makeFixtureApp(home() + QStringLiteral("/Applications"));
    LinuxWorkspace workspace(createWindowActivation(), 100);
    QSignalSpy didTerminate(&workspace, &Workspace::didTerminateApplication);
    const RunningApplication opened =
        workspace.openApplication(app, {{}, {{QString::fromLatin1(fixtureExitVariable), QStringLiteral("3")}}, {}});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return signalledPids(didTerminate).contains(opened.processIdentifier); }, timeout));
    EXPECT_TRUE(workspace.isTerminated(opened));
    EXPECT_EQ(fixtureRecord(opened.processIdentifier)->pid, opened.processIdentifier);
    // Reaped: no zombie is left.
    EXPECT_EQ(::waitpid(opened.processIdentifier, nullptr, WNOHANG), -1);
}

// The kernel takes an ending process's executable and arguments away before the process has ended. Until it has,
// the listing keeps it as the wait for its end sees it, so that nothing opens a second instance beside it: an app
// opened here whether or not a look saw it before, and one started elsewhere that a look saw.
TEST(Workspace, AnAppOnItsWayOutIsListedUntilItHasEnded) {
    const QString app = makeFixtureApp(home() + QStringLiteral("/Applications"));
    const QMap<QString, QString> endSlowly{{QString::fromLatin1(fixtureEndSlowlyVariable), QStringLiteral("1")}};
    runUnprivileged([&] {
        for (const bool openedHere : {true, false}) {
            SCOPED_TRACE(openedHere ? "opened here" : "started elsewhere");
            // Polls only when the test lets it.
            LinuxWorkspace workspace(createWindowActivation(), openedHere ? 3600000 : 50);
            QSignalSpy didTerminate(&workspace, &Workspace::didTerminateApplication);
            ProcessGuard guard;
            RunningApplication started;
            if (openedHere) {
                started = workspace.openApplication(app, {{}, endSlowly, {}});
            } else {
                started.processIdentifier = proc::spawn(app + QStringLiteral("/Contents/MacOS/Claude"), {},
                                                        proc::overlaidEnvironment(endSlowly))
                                                .pid;
                started.startTime = proc::stat(started.processIdentifier)->startTime;
            }
            const qint32 pid = started.processIdentifier;
            guard.add(pid);
            ASSERT_TRUE(waitForFixtureRecord(pid));
            if (!openedHere) {
                ASSERT_TRUE(listed(workspace, pid));
            }
            ASSERT_TRUE(workspace.terminate(started));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !proc::executable(pid); }, timeout));

            EXPECT_FALSE(workspace.isTerminated(started));
            const std::optional<RunningApplication> listedNow = workspace.runningApplication(pid);
            ASSERT_TRUE(listedNow);
            EXPECT_TRUE(listedNow->sameProcess(started));
            EXPECT_EQ(listedNow->bundleURL, app);
            // The polls meanwhile report no end either.
            EXPECT_FALSE(QTest::qWaitFor([&] { return !didTerminate.isEmpty(); }, 300));

            EXPECT_TRUE(workspace.forceTerminate(started));
            if (!openedHere)
                ::waitpid(pid, nullptr, 0);
            ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.isTerminated(started); }, timeout));
            EXPECT_FALSE(listed(workspace, pid));
        }
    });
}

// Starts the program under exactly this process id, free again once its last owner was reaped, as the kernel hands
// an id out again after the ids wrap around. None where choosing the id is not allowed (it takes
// CAP_CHECKPOINT_RESTORE).
std::optional<qint32> startUnderId(qint32 pid, const QString& program) {
    const QByteArray path = QFile::encodeName(program);
    char* const arguments[] = {const_cast<char*>(path.constData()), nullptr};
    pid_t id = pid;
    clone_args clone{};
    clone.set_tid = reinterpret_cast<quint64>(&id);
    clone.set_tid_size = 1;
    clone.exit_signal = SIGCHLD;
    const long child = ::syscall(SYS_clone3, &clone, sizeof clone);
    if (child == 0) {
        ::execve(path.constData(), arguments, environ);
        ::_exit(127);
    }
    return child > 0 ? std::optional(qint32(child)) : std::nullopt;
}

// A look at the process table finds a process of the same executable under the id of one seen before: it is the new
// process, with its own start time, so the listing and the wait for the old one's end agree that the old one ended.
TEST(Workspace, AProcessIdPassedOnNamesTheNewProcess) {
    const QString executable =
        makeFixtureApp(home() + QStringLiteral("/Applications")) + QStringLiteral("/Contents/MacOS/Claude");
    LinuxWorkspace workspace(createWindowActivation(), 3600000);
    ProcessGuard guard;
    const qint32 pid = proc::spawn(executable, {}, proc::overlaidEnvironment({})).pid;
    guard.add(pid);
    ASSERT_TRUE(waitForFixtureRecord(pid));
    const std::optional<RunningApplication> first = workspace.runningApplication(pid);
    ASSERT_TRUE(first);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    files::removeItem(fixtureRecordFolder() + QStringLiteral("/%1.record").arg(pid));
    // Start times count clock ticks: a process given the same id within the same tick could not be told apart, so
    // the second starts once the tick has passed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return proc::ticksSinceBoot() > first->startTime; }, hangDeadlineMs));

    if (!startUnderId(pid, executable))
        GTEST_SKIP() << "this process may not choose a process id: " << std::strerror(errno);
    ASSERT_TRUE(waitForFixtureRecord(pid));
    EXPECT_TRUE(workspace.isTerminated(*first));
    const std::optional<RunningApplication> second = workspace.runningApplication(pid);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->sameProcess(*first));
    EXPECT_FALSE(workspace.isTerminated(*second));
}

// A bundle whose executable is a script: the process runs the interpreter, the script names the bundle. Gives the
// script.
QString makeScriptApp() {
    const QString app = home() + QStringLiteral("/Applications/Script Tool.app");
    writeFile(app + QStringLiteral("/Contents/Info.plist"),
              plist::serialize(QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.script")},
                                           {QStringLiteral("CFBundleExecutable"), QStringLiteral("run")}},
                               plist::Format::Xml));
    const QString script = app + QStringLiteral("/Contents/MacOS/run");
    writeFile(script, "#!/bin/sh\nread line\n");
    files::setMode(script, 0755);
    return script;
}

// The workspace learns what ran before it was made only once the event loop runs, so that an app's start does not
// wait for a look at every process: an app already running then is never reported launched, one started after is,
// even in the same clock tick, and the earlier one's end is still reported.
TEST(Workspace, AnAppRunningBeforeTheWorkspaceIsKnownWithoutANoticeAndOneStartedAfterIsReported) {
    const QString executable =
        makeFixtureApp(home() + QStringLiteral("/Applications")) + QStringLiteral("/Contents/MacOS/Claude");
    ProcessGuard guard;
    const qint32 earlier =
        proc::spawn(executable, {QStringLiteral("--user-data-dir=") + home() + QStringLiteral("/earlier")},
                    proc::overlaidEnvironment({}))
            .pid;
    guard.add(earlier);
    ASSERT_TRUE(waitForFixtureRecord(earlier));
    // A process that started in the clock tick the workspace is made in counts as started after it: the earlier one
    // is earlier only once its tick has passed.
    const std::optional<proc::ProcessStat> earlierStat = proc::stat(earlier);
    ASSERT_TRUE(earlierStat);
    ASSERT_TRUE(QTest::qWaitFor([&] { return proc::ticksSinceBoot() > earlierStat->startTime; }, timeout));

    LinuxWorkspace workspace(createWindowActivation(), 50);
    QSignalSpy didLaunch(&workspace, &Workspace::didLaunchApplication);
    QSignalSpy didTerminate(&workspace, &Workspace::didTerminateApplication);
    const qint32 later =
        proc::spawn(executable, {QStringLiteral("--user-data-dir=") + home() + QStringLiteral("/later")},
                    proc::overlaidEnvironment({}))
            .pid;
    guard.add(later);
    ASSERT_TRUE(QTest::qWaitFor([&] { return signalledPids(didLaunch).contains(later); }, timeout));
    EXPECT_FALSE(signalledPids(didLaunch).contains(earlier));

    ::kill(earlier, SIGKILL);
    ::waitpid(earlier, nullptr, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return signalledPids(didTerminate).contains(earlier); }, timeout));
    EXPECT_FALSE(signalledPids(didLaunch).contains(earlier));
}

TEST(Workspace, ThePollReportsAppsStartedElsewhereIncludingScripts) {
    const QString script = makeScriptApp();
    const QString app = home() + QStringLiteral("/Applications/Script Tool.app");

    LinuxWorkspace workspace(createWindowActivation(), 50);
    QSignalSpy didLaunch(&workspace, &Workspace::didLaunchApplication);
    QSignalSpy didTerminate(&workspace, &Workspace::didTerminateApplication);
    QProcess process;
    process.start(script, {});
    ASSERT_TRUE(process.waitForStarted());
    const qint32 pid = qint32(process.processId());

    ASSERT_TRUE(QTest::qWaitFor([&] { return signalledPids(didLaunch).contains(pid); }, timeout));
    const auto launched = didLaunch.at(signalledPids(didLaunch).indexOf(pid)).first().value<RunningApplication>();
    EXPECT_EQ(launched.bundleIdentifier, QStringLiteral("com.example.script"));
    EXPECT_EQ(launched.bundleURL, app);

    process.kill();
    ASSERT_TRUE(process.waitForFinished());
    ASSERT_TRUE(QTest::qWaitFor([&] { return signalledPids(didTerminate).contains(pid); }, timeout));
    EXPECT_EQ(signalledPids(didTerminate).count(pid), 1);
    EXPECT_EQ(signalledPids(didLaunch).count(pid), 1);
}

// A shell looked at before it execs a bundle's script through the same interpreter keeps its executable and start
// time; its command line is what changes, and the app is recognised from it.
TEST(Workspace, AScriptAppExecedByAShellAlreadyLookedAtIsRecognised) {
    const QString script = makeScriptApp();
    LinuxWorkspace workspace(createWindowActivation(), 50);
    QSignalSpy didLaunch(&workspace, &Workspace::didLaunchApplication);
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("read go; exec \"$0\""), script});
    ASSERT_TRUE(shell.waitForStarted());
    const qint32 pid = qint32(shell.processId());
    const QString commandLine = QStringLiteral("/proc/%1/cmdline").arg(pid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(commandLine).contains("read go"); }, timeout));
    EXPECT_FALSE(workspace.runningApplication(pid));

    shell.write("go\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return signalledPids(didLaunch).contains(pid); }, timeout));
    const auto launched = didLaunch.at(signalledPids(didLaunch).indexOf(pid)).first().value<RunningApplication>();
    EXPECT_EQ(launched.bundleIdentifier, QStringLiteral("com.example.script"));
    shell.kill();
    shell.waitForFinished();
}

// `cat pipe` waits for a writer; so would whoever opened the pipe to see whether it is a script. The poll looks at
// such a process's argument, here a pipe in a plain folder and one where a bundle's script would lie, without waiting.
TEST(Workspace, AProcessReadingAPipeNeverHoldsUpThePoll) {
    const QString plain = home() + QStringLiteral("/pipe");
    const QString inBundle = makeFolder(home() + QStringLiteral("/Pipe.app/Contents/MacOS")) + QStringLiteral("/pipe");
    makeFifo(plain);
    makeFifo(inBundle);
    const PipeRescue rescue({plain, inBundle});
    QProcess readers[2];
    for (int index = 0; index < 2; ++index) {
        const QString pipe = index == 0 ? plain : inBundle;
        readers[index].start(QStringLiteral("/bin/cat"), {pipe});
        ASSERT_TRUE(readers[index].waitForStarted());
        const QString commandLine = QStringLiteral("/proc/%1/cmdline").arg(readers[index].processId());
        ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(commandLine).contains(QFile::encodeName(pipe)); }, timeout));
    }

    LinuxWorkspace workspace(createWindowActivation(), 50);
    QSignalSpy didLaunch(&workspace, &Workspace::didLaunchApplication);
    QProcess tool;
    tool.start(makeScriptApp(), {});
    ASSERT_TRUE(tool.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return signalledPids(didLaunch).contains(qint32(tool.processId())); }, timeout));
    EXPECT_FALSE(rescue.freed());
    for (const QProcess& reader : readers)
        EXPECT_EQ(reader.state(), QProcess::Running);
}

TEST(Workspace, TheFrontmostAppFollowsTheFocusedWindow) {
    const QString app = makeFixtureApp(home() + QStringLiteral("/Applications"));
    auto owned = std::make_unique<FakeWindowActivation>();
    FakeWindowActivation& windows = *owned;
    LinuxWorkspace workspace(std::move(owned), 50);
    QSignalSpy didActivate(&workspace, &Workspace::didActivateApplication);
    ProcessGuard guard;
    const RunningApplication opened = workspace.openApplication(app, {});
    guard.add(opened.processIdentifier);
    ASSERT_TRUE(waitForFixtureRecord(opened.processIdentifier));
    EXPECT_FALSE(workspace.frontmostApplication());

    windows.active = opened.processIdentifier;
    ASSERT_TRUE(QTest::qWaitFor([&] { return didActivate.count() == 1; }, timeout));
    EXPECT_TRUE(didActivate.first().first().value<RunningApplication>().sameProcess(opened));
    // Activation is reported once, not on every poll.
    EXPECT_FALSE(QTest::qWaitFor([&] { return didActivate.count() > 1; }, 200));
    ASSERT_TRUE(workspace.frontmostApplication());
    EXPECT_TRUE(workspace.frontmostApplication()->sameProcess(opened));

    EXPECT_TRUE(workspace.activate(opened));
    EXPECT_EQ(windows.activated, QList<qint32>{opened.processIdentifier});
    EXPECT_TRUE(workspace.forceTerminate(opened));
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.isTerminated(opened); }, timeout));
    EXPECT_FALSE(workspace.activate(opened));
    EXPECT_EQ(windows.activated.size(), 1);
}

TEST(Workspace, WithoutADisplayNothingIsFrontmostAndActivationDoesNothing) {
    const QString app = makeFixtureApp(home() + QStringLiteral("/Applications"));
    LinuxWorkspace workspace(createWindowActivation(), 100);
    ProcessGuard guard;
    const RunningApplication opened = workspace.openApplication(app, {});
    guard.add(opened.processIdentifier);
    EXPECT_FALSE(workspace.frontmostApplication());
    EXPECT_FALSE(workspace.activate(opened));
    EXPECT_TRUE(workspace.forceTerminate(opened));
}

} // namespace
