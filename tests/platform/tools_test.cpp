/*
 * Checks how helper programs are run: the status a run gives back, replacing a tool's path, and
 * what becomes of a helper when the app dies. The last test reads the helper's process id from a
 * file the helper writes, then watches that process in /proc until it is gone or a zombie.
 */
#include "platform/tools.h"

#include "platform/file_ops.h"

#include "hang_deadline.h"
#include "killed_run.h"
#include "test_home.h"

#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using namespace quorvel;

namespace {

TEST(Tools, RunGivesTheExitStatusOrMinusOne) {
    EXPECT_EQ(tools::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}), 3);
    // A shell killed by a signal has no exit status of its own, so it gives -1, as does a program
    // that cannot be started.
    EXPECT_EQ(tools::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}), -1);
    EXPECT_EQ(tools::run(QStringLiteral("/no/such/tool"), {}), -1);
}

TEST(Tools, PathsCanBeOverriddenAndRestored) {
    const QString builtIn = tools::path(tools::Tool::codesign);
    EXPECT_TRUE(builtIn.endsWith(QStringLiteral("/quorvel-codesign")));
    tools::setPath(tools::Tool::codesign, QStringLiteral("/tmp/fake"));
    EXPECT_EQ(tools::path(tools::Tool::codesign), QStringLiteral("/tmp/fake"));
    // An empty path drops the override instead of being stored as the tool's path.
    tools::setPath(tools::Tool::codesign, {});
    EXPECT_EQ(tools::path(tools::Tool::codesign), builtIn);
}

// Whether the process is gone, or has ended and waits only to be reaped.
bool ended(pid_t pid) {
    const std::optional<QByteArray> stat =
        files::readAll(QStringLiteral("/proc/%1/stat").arg(pid), files::readLimit::text);
    // The state letter follows the name in parentheses, and a name may itself hold ")", so the
    // last one counts: in "42 (sh) Z 1" two places past it is "Z".
    return !stat || stat->mid(stat->lastIndexOf(')') + 2, 1) == "Z";
}

// The app is killed while a helper it runs works (a seal of a copy it builds): the helper ends with it.
TEST(Tools, AHelperEndsWithTheAppThatRanIt) {
    const QString pidFile = testsupport::home() + QStringLiteral("/helper.pid");
    ASSERT_TRUE(testsupport::runUntilKilled([&] {
        std::thread([&] {
            (void)QTest::qWaitFor([&] { return files::exists(pidFile); }, 30000);
            testsupport::cutOff();
        }).detach();
        // The shell gets the file's path as $0. It writes its id beside that path and renames it
        // into place, so whoever sees the file sees it whole; exec then keeps that id for sleep.
        tools::run(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("echo $$ > \"$0.new\" && mv \"$0.new\" \"$0\" && exec sleep 600"), pidFile});
    }));
    const pid_t helper = testsupport::readFile(pidFile).trimmed().toInt();
    ASSERT_GT(helper, 0);
    const bool helperEnded = QTest::qWaitFor([&] { return ended(helper); }, testsupport::hangDeadlineMs);
    if (!helperEnded)
        ::kill(helper, SIGKILL);
    EXPECT_TRUE(helperEnded);
}

} // namespace
