/*
 * Checks that past the guard the body runs once, in a process with a single test to run.
 */
#include "own_process.h"

#include <gtest/gtest.h>

using namespace quorvel::testsupport;

namespace {

TEST(OwnProcessTest, TheTestRunsInAProcessWhereNoOtherTestRan) {
    static int bodiesRunHere = 0;
    if (ranInOwnProcess())
        return;
    ++bodiesRunHere;
    EXPECT_EQ(bodiesRunHere, 1);
    EXPECT_EQ(::testing::UnitTest::GetInstance()->test_to_run_count(), 1);
}

} // namespace
