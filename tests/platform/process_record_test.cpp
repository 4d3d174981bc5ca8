#include "platform/process_record.h"

#include "platform/linux/proc_files.h"

#include "hang_deadline.h"

#include <QTest>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel;

namespace {

// A child that has exited keeps no arguments to read, so only the exit flag tells that it uses nothing any more:
// the flag is off while it runs, on from its exit until it is reaped, and gone with it.
TEST(ProcessRecord, AProcessCountsAsExitingFromItsExitUntilItIsReaped) {
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(gate[1]);
        char byte = 0;
        (void)!::read(gate[0], &byte, 1);
        ::_exit(0);
    }
    ::close(gate[0]);
    EXPECT_FALSE(isExiting(child));
    EXPECT_TRUE(readProcessRecord(child).has_value());

    ::close(gate[1]);
    ASSERT_TRUE(QTest::qWaitFor(
        [child] {
            const std::optional<proc::ProcessStat> status = proc::stat(child);
            return status && status->hasEnded();
        },
        testsupport::hangDeadlineMs));
    EXPECT_TRUE(isExiting(child));
    EXPECT_FALSE(readProcessRecord(child).has_value());

    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(isExiting(child));
}

} // namespace
