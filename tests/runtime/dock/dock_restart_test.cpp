#include "dock_fixture.h"

#include "platform/file_ops.h"
#include "platform/linux/proc_files.h"
#include "platform/workspace.h"
#include "runtime/dock/dock_restart.h"

#include "fixture_app.h"
#include "hang_deadline.h"
#include "test_home.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <grp.h>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace quorvel;
using namespace quorvel::testsupport;
using namespace Qt::StringLiterals;

namespace {

constexpr int timeout = hangDeadlineMs;

// Whether the process is there and has not ended: an ended child stays a zombie until it is reaped.
bool stillRunning(qint32 pid) {
    const std::optional<proc::ProcessStat> status = proc::stat(pid);
    return status && !status->hasEnded();
}

// Waits until the Dock started here is up, or has already ended: every test of the suite that pins or unpins restarts
// this user's Docks, and one running beside this test may end this test's Dock first, as this test's restart would.
bool dockUpOrEnded(Workspace& workspace, const RunningApplication& dock) {
    return QTest::qWaitFor(
        [&] { return fixtureRecord(dock.processIdentifier).has_value() || workspace.isTerminated(dock); }, timeout);
}

// The user "nobody", whose processes stand for another user's.
constexpr uid_t otherUser = 65534;

// Starts the program as the other user, with only these environment entries. Run as root only.
qint32 startAsOtherUser(const QString& program, const QList<QByteArray>& environment) {
    const QByteArray path = QFile::encodeName(program);
    char* const arguments[] = {const_cast<char*>(path.constData()), nullptr};
    std::vector<char*> entries;
    for (const QByteArray& entry : environment)
        entries.push_back(const_cast<char*>(entry.constData()));
    entries.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe in the child of a process with threads, until the program replaces it.
        if (::setgroups(0, nullptr) == 0 && ::setresgid(otherUser, otherUser, otherUser) == 0 &&
            ::setresuid(otherUser, otherUser, otherUser) == 0)
            ::execve(arguments[0], arguments, entries.data());
        ::_exit(127);
    }
    return qint32(pid);
}

// A restart ends the Dock, found as a running application by its bundle identifier, and nothing that only bears its
// name: neither a user's own program called "Dock" nor another app whose bundle is called "Dock.app".
TEST_F(DockTest, RestartClearsTheIconCacheAndEndsOnlyThisUsersDock) {
    const QString cache = home() + u"/.cache/com.apple.dock.iconcache"_s;
    writeFile(cache + u"/icons.db"_s, "stale");

    const std::unique_ptr<Workspace> workspace = createWorkspace(100);
    ProcessGuard guard;
    const QString dockBundle =
        makeFixtureApp(home() + u"/System"_s,
                       {.name = u"Dock"_s, .bundleIdentifier = u"com.apple.dock"_s, .executableName = u"Dock"_s});
    const QString namesakeBundle =
        makeFixtureApp(home() + u"/Applications"_s,
                       {.name = u"Dock"_s, .bundleIdentifier = u"org.example.dock"_s, .executableName = u"Dock"_s});
    // Each on a data folder of its own: a second start on the same folder hands over to the first and exits.
    const RunningApplication dock = workspace->openApplication(
        dockBundle,
        {.arguments = {u"--user-data-dir="_s + home() + u"/dock"_s}, .environment = {}, .clearedVariables = {}});
    guard.add(dock.processIdentifier);
    const RunningApplication namesake = workspace->openApplication(
        namesakeBundle,
        {.arguments = {u"--user-data-dir="_s + home() + u"/namesake"_s}, .environment = {}, .clearedVariables = {}});
    guard.add(namesake.processIdentifier);
    ASSERT_TRUE(dockUpOrEnded(*workspace, dock));
    ASSERT_TRUE(waitForFixtureRecord(namesake.processIdentifier));

    // A user's own program named "Dock", outside any bundle.
    ASSERT_TRUE(QDir().mkpath(home() + u"/bin"_s));
    const QString program = home() + u"/bin/Dock"_s;
    files::copyItem(u"/usr/bin/sleep"_s, program);
    QProcess bystander;
    bystander.start(program, {u"600"_s});
    ASSERT_TRUE(bystander.waitForStarted(timeout));
    const int before = dockRestartCount();

    restartDock();
    EXPECT_EQ(dockRestartCount(), before + 1);
    EXPECT_FALSE(QFile::exists(cache));
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->isTerminated(dock); }, timeout));
    // The restart has done all it will do once its background task is over.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(timeout));
    EXPECT_TRUE(stillRunning(qint32(bystander.processId())));
    EXPECT_FALSE(workspace->isTerminated(namesake));
    bystander.kill();
    bystander.waitForFinished(timeout);
}

// Run as root, the app may signal every user's processes: another user's Dock is theirs, not this app's, to end.
TEST_F(DockTest, RestartLeavesAnotherUsersDockAlone) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "Only root can start a process of another user; a normal user cannot signal it anyway.";
    // The other user must reach the program and write its records, which the test's own home does not allow.
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    ASSERT_TRUE(QFile::setPermissions(shared.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadOther | QFile::ExeOther));
    const QString dockBundle = makeFixtureApp(
        shared.path(), {.name = u"Dock"_s, .bundleIdentifier = u"com.apple.dock"_s, .executableName = u"Dock"_s});
    const QString otherHome = shared.path() + u"/home"_s;
    ASSERT_TRUE(QDir().mkpath(otherHome));
    ASSERT_EQ(::chown(QFile::encodeName(otherHome).constData(), otherUser, otherUser), 0);

    ProcessGuard guard;
    const qint32 pid = startAsOtherUser(
        dockBundle + u"/Contents/MacOS/Dock"_s,
        {"HOME=" + QFile::encodeName(otherHome), "QUORVEL_FIXTURE_RECORD_DIR=" + QFile::encodeName(otherHome)});
    ASSERT_GT(pid, 0);
    guard.add(pid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(otherHome + u'/' + QString::number(pid) + u".record"_s); },
                                timeout));
    const std::unique_ptr<Workspace> workspace = createWorkspace(100);
    const std::optional<RunningApplication> theirs = workspace->runningApplication(pid);
    ASSERT_TRUE(theirs);
    ASSERT_EQ(theirs->bundleIdentifier, u"com.apple.dock"_s);
    // This user's Dock, signalled in the same pass: once it has ended, a signal sent to theirs would have been too.
    const RunningApplication ours = workspace->openApplication(dockBundle, {});
    guard.add(ours.processIdentifier);
    ASSERT_TRUE(dockUpOrEnded(*workspace, ours));

    restartDock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->isTerminated(ours); }, timeout));
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(timeout));
    EXPECT_FALSE(workspace->isTerminated(*theirs));
}

TEST_F(DockTest, RestartWithoutADockOrCacheStillCounts) {
    const int before = dockRestartCount();
    restartDock();
    restartDock();
    EXPECT_EQ(dockRestartCount(), before + 2);
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(timeout));
}

} // namespace
