/*
 * Runs a real fixture app through the workspace and follows it from start to end. One test opens
 * an instance, compares what the workspace, the process inspection and the program itself report,
 * and then terminates it. The other starts the app twice on one data folder and expects the second
 * process to pass its link to the first and exit. Starts and exits are reported through signals,
 * so the spies are connected before anything is opened, and the tests wait for an exit before
 * checking its results.
 */
#include "app_signals.h"
#include "fixture_app.h"
#include "hang_deadline.h"
#include "test_home.h"

#include "platform/workspace.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/claude/process_inspection.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

constexpr int timeout = hangDeadlineMs;

bool listed(Workspace& workspace, const RunningApplication& app) {
    const QList<RunningApplication> apps = workspace.runningApplications();
    return std::any_of(apps.begin(), apps.end(), [&](const auto& each) { return each.sameProcess(app); });
}

// With WNOHANG the call returns 0 for a child still running, and ECHILD means there is no such
// child left to collect. A finished child that nobody collected would be collected by this very
// call and give false, so do not poll with it: a second call would then give true.
bool reaped(qint32 pid) {
    return ::waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

TEST(RunningClaude, OpensFindsReadsAndTerminatesAnInstance) {
    const QString app = makeFixtureApp(home() + QStringLiteral("/Applications"));
    const std::unique_ptr<Workspace> workspace = createWorkspace(100);
    QSignalSpy willLaunch(workspace.get(), &Workspace::willLaunchApplication);
    QSignalSpy didLaunch(workspace.get(), &Workspace::didLaunchApplication);
    QSignalSpy didTerminate(workspace.get(), &Workspace::didTerminateApplication);
    ProcessGuard guard;

    const QString dataDir = home() + QStringLiteral("/Profiles/Work profile/Claude Desktop");
    const QString dataArgument = QStringLiteral("--user-data-dir=") + dataDir;
    // Quotes, spaces and repeated "=" show that the value passes through no shell and is split
    // from its name at the first "=" only.
    const QString tricky = QStringLiteral("say \"hi\" 'there' a=b==c");
    OpenConfiguration configuration;
    configuration.arguments = {dataArgument};
    // An environment entry is stored as NAME=value, so an empty name or one containing "=" cannot
    // be represented. BAD=KEY would read back as a variable BAD with the value "KEY=skipped",
    // which is why BAD is looked up further down.
    configuration.environment = {{QStringLiteral("CLAUDE_CONFIG_DIR"), home() + QStringLiteral("/code dir")},
                                 {QStringLiteral("QUORVEL_PROFILE"), tricky},
                                 {QStringLiteral("HOME"), home()},
                                 {QString(), QStringLiteral("skipped")},
                                 {QStringLiteral("BAD=KEY"), QStringLiteral("skipped")}};
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const RunningApplication opened = workspace->openApplication(app, configuration);
    guard.add(opened.processIdentifier);
    // The record comes from the started program, so from here on the process runs the app's own
    // code and its arguments can be inspected.
    ASSERT_TRUE(waitForFixtureRecord(opened.processIdentifier));
    EXPECT_EQ(willLaunch.count(), 1);
    EXPECT_EQ(signalledPids(didLaunch).count(opened.processIdentifier), 1);

    const auto found = workspace->runningApplication(opened.processIdentifier);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->sameProcess(opened));
    EXPECT_EQ(found->bundleIdentifier, QString::fromLatin1(claudeBundleIdentifier));
    EXPECT_EQ(found->bundleURL, app);
    // The date is optional, and the comparisons below dereference it.
    ASSERT_TRUE(found->launchDate);
    // The kernel counts the start in clock ticks from a boot time given in whole seconds.
    EXPECT_GE(*found->launchDate, before.addSecs(-2));
    EXPECT_LE(*found->launchDate, QDateTime::currentDateTimeUtc().addSecs(2));
    EXPECT_FALSE(workspace->isTerminated(opened));

    const auto inspected = processArgsAndEnv(opened.processIdentifier);
    ASSERT_TRUE(inspected);
    // The first argument is the full path of the executable inside the bundle, and the data folder
    // stays one argument despite its spaces.
    EXPECT_EQ(inspected->args, QStringList({app + QStringLiteral("/Contents/MacOS/Claude"), dataArgument}));
    EXPECT_EQ(inspected->env.value(QStringLiteral("QUORVEL_PROFILE")), tricky);
    EXPECT_EQ(inspected->env.value(QStringLiteral("CLAUDE_CONFIG_DIR")), home() + QStringLiteral("/code dir"));
    EXPECT_FALSE(inspected->env.contains(QString()));
    EXPECT_FALSE(inspected->env.contains(QStringLiteral("BAD")));
    // Our own environment lies under the given variables.
    EXPECT_EQ(inspected->env.value(QStringLiteral("QT_QPA_PLATFORM")), QStringLiteral("offscreen"));
    // The program saw exactly what the inspection reads back.
    const auto record = fixtureRecord(opened.processIdentifier);
    EXPECT_EQ(record->args, inspected->args);
    EXPECT_EQ(record->env, inspected->env);
    EXPECT_EQ(record->dataDir, dataDir);

    // A true result means the request was made. The end of the process is reported later by the
    // signal awaited next.
    EXPECT_TRUE(workspace->terminate(opened));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return signalledPids(didTerminate).contains(opened.processIdentifier); }, timeout));
    // Counted by process id, so a repeated report of the same exit would show up here.
    EXPECT_EQ(signalledPids(didTerminate).count(opened.processIdentifier), 1);
    EXPECT_TRUE(workspace->isTerminated(opened));
    EXPECT_FALSE(listed(*workspace, opened));
    // The exit must also have been collected by now, or the process would stay behind as a zombie.
    EXPECT_TRUE(reaped(opened.processIdentifier));
    // Asking again for a process that has ended must report failure.
    EXPECT_FALSE(workspace->terminate(opened));
}

TEST(RunningClaude, ASecondStartOnTheSameDataFolderHandsItsLinkOver) {
    const QString app = makeFixtureApp(home() + QStringLiteral("/Applications"));
    const std::unique_ptr<Workspace> workspace = createWorkspace(100);
    QSignalSpy didTerminate(workspace.get(), &Workspace::didTerminateApplication);
    ProcessGuard guard;
    const QString dataArgument = QStringLiteral("--user-data-dir=") + home() + QStringLiteral("/data folder");

    const RunningApplication first = workspace->openApplication(app, {{dataArgument}, {}, {}});
    guard.add(first.processIdentifier);
    ASSERT_TRUE(waitForFixtureRecord(first.processIdentifier));

    // The space, "?" and "&" must reach the first instance unchanged.
    const QString link = QStringLiteral("claude://login/callback?code=a b&state=1");
    const RunningApplication second = workspace->openApplication(app, {{dataArgument, link}, {}, {}});
    guard.add(second.processIdentifier);
    // The link is looked up under the first process, although it was given to the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixtureLinks(first.processIdentifier) == QStringList{link}; }, timeout));
    // Nobody terminates the second process. It exits by itself, and that must be reported like any
    // other end.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return signalledPids(didTerminate).contains(second.processIdentifier); }, timeout));
    EXPECT_EQ(fixtureRecord(second.processIdentifier)->handedOverTo, first.processIdentifier);
    EXPECT_TRUE(reaped(second.processIdentifier));

    // Counting by bundle path shows that the finished second process has left the list while the
    // first is still in it.
    int instances = 0;
    for (const RunningApplication& running : workspace->runningApplications())
        instances += running.bundleURL == app;
    EXPECT_EQ(instances, 1);
    // The test waits for this exit too, so the first instance does not outlive it.
    EXPECT_TRUE(workspace->forceTerminate(first));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return signalledPids(didTerminate).contains(first.processIdentifier); }, timeout));
}

} // namespace
