/*
 * Starts real processes tied to the home in different ways, and others that are not, to check
 * which are found and ended. Every started process is also handed to a guard local to the test.
 * The listener is tested by calling it directly within a running test.
 */
#include "leftover_processes.h"

#include "fixture_app.h"
#include "test_home.h"

#include "platform/linux/spawn.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

// Signal 0 only checks that the process can be signalled. A zombie still passes, so a false answer
// after the kill shows that the child was reaped too.
bool alive(qint32 pid) {
    return ::kill(pid, 0) == 0;
}

qint32 start(const QString& program, const QStringList& arguments, const QList<QByteArray>& environment,
             ProcessGuard& guard) {
    // The id goes to the guard at once, before any expectation can fail.
    const qint32 pid = proc::spawn(program, arguments, environment).pid;
    guard.add(pid);
    return pid;
}

TEST(LeftoverProcessesTest, FindsTheProcessesThatRunFromNameOrInheritTheFolderAndEndsOnlyThose) {
    ProcessGuard guard;
    const QString sleep = QStringLiteral("/bin/sleep");
    // The space checks that a path is matched whole and not split into words.
    const QString copiedSleep = home() + QStringLiteral("/bin dir/sleep");
    makeFolder(home() + QStringLiteral("/bin dir"));
    ASSERT_TRUE(QFile::copy(sleep, copiedSleep));
    ASSERT_TRUE(QFile::setPermissions(copiedSleep, QFile::ReadOwner | QFile::ExeOwner));
    writeFile(home() + QStringLiteral("/followed.log"));
    // A folder whose name starts with the home's own is not inside it.
    const QString sibling = home() + QStringLiteral("-sibling");
    makeFolder(sibling);
    writeFile(sibling + QStringLiteral("/followed.log"));

    // Its program and argument say nothing of the home, so only the inherited environment can give
    // it away.
    const qint32 inheritsHome = start(sleep, {QStringLiteral("60")}, proc::overlaidEnvironment({}), guard);
    // Here the program file itself lies in the home.
    const qint32 runsFromHome = start(copiedSleep, {QStringLiteral("60")}, {}, guard);
    // Run from outside the home, but handed a path inside it as an argument.
    const qint32 namesHome = start(QStringLiteral("/usr/bin/tail"),
                                   {QStringLiteral("-f"), home() + QStringLiteral("/followed.log")}, {}, guard);
    // Both its argument and its environment contain the home's path as plain text, but followed by
    // "-sibling", which must not count as a match.
    const qint32 namesSibling =
        start(QStringLiteral("/usr/bin/tail"), {QStringLiteral("-f"), sibling + QStringLiteral("/followed.log")},
              {"HOME=" + QFile::encodeName(sibling)}, guard);
    const qint32 unrelated = start(sleep, {QStringLiteral("60")}, {"HOME=/nonexistent"}, guard);

    EXPECT_THAT(processesUsing(home()), ::testing::UnorderedElementsAre(inheritsHome, runsFromHome, namesHome));
    // The ids come back although the processes have ended by then, so a caller can still tell what
    // was running.
    EXPECT_THAT(endProcessesUsing(home()), ::testing::UnorderedElementsAre(inheritsHome, runsFromHome, namesHome));
    // Ended and reaped: the ids name no process any more.
    EXPECT_FALSE(alive(inheritsHome));
    EXPECT_FALSE(alive(runsFromHome));
    EXPECT_FALSE(alive(namesHome));
    // These two show that ending the home's processes spares the others.
    EXPECT_TRUE(alive(namesSibling));
    EXPECT_TRUE(alive(unrelated));
    EXPECT_THAT(processesUsing(home()), ::testing::IsEmpty());
    // Neither is tied to the home, so the test ends them itself; the sibling folder lies outside
    // the home and is likewise removed by hand.
    endProcesses({namesSibling, unrelated});
    QDir(sibling).removeRecursively();
}

::testing::TestEventListener& check() {
    static LeftoverProcessCheck listener;
    return listener;
}

const ::testing::TestInfo& currentTest() {
    return *::testing::UnitTest::GetInstance()->current_test_info();
}

TEST(LeftoverProcessCheckTest, FailsTheTestThatLeavesAProcessOnItsHomeAndEndsIt) {
    ProcessGuard guard;
    const qint32 left =
        start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, proc::overlaidEnvironment({}), guard);

    // Catches the failure the listener raises, so this test passes only if that failure was
    // reported with the expected text.
    EXPECT_NONFATAL_FAILURE(check().OnTestEnd(currentTest()), "left these processes running");
    EXPECT_FALSE(alive(left));
    // Nothing left now: the check passes.
    check().OnTestEnd(currentTest());
}

} // namespace
