#include "leftover_processes.h"
#include "test_home.h"
#include "tool_paths_per_test.h"

#include <QApplication>

#include <gtest/gtest.h>

// Runs every test in a fresh temporary home of its own with an offscreen QApplication and the built-in tools, and
// fails a test that leaves a process running on its home. The process gets a home of its own as well, entered before Qt
// reads the environment, for what lives as long as the application does.
int main(int argc, char* argv[]) {
    quorvel::testsupport::TemporaryHome processHome;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    // In this order: the check runs at the end of a test while the test's home still exists.
    listeners.Append(new quorvel::testsupport::HomePerTest);
    listeners.Append(new quorvel::testsupport::LeftoverProcessCheck);
    listeners.Append(new quorvel::testsupport::ToolPathsPerTest);
    return RUN_ALL_TESTS();
}
