/*
 * Points two tools at other paths, calls the listener's end-of-test handler by hand and expects
 * the paths read at the start. Those are the built-in ones because the registered listener
 * restores them after every test.
 */
#include "tool_paths_per_test.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

TEST(ToolPathsPerTestTest, TheNextTestStartsFromTheBuiltInTools) {
    const QString builtInOpen = tools::path(tools::Tool::xdgOpen);
    const QString builtInShell = tools::path(tools::Tool::loginShell);
    tools::setPath(tools::Tool::xdgOpen, QStringLiteral("/stand-in/xdg-open"));
    tools::setPath(tools::Tool::loginShell, QStringLiteral("/stand-in/zsh"));

    ToolPathsPerTest().OnTestEnd(*::testing::UnitTest::GetInstance()->current_test_info());
    EXPECT_EQ(tools::path(tools::Tool::xdgOpen), builtInOpen);
    EXPECT_EQ(tools::path(tools::Tool::loginShell), builtInShell);
}

} // namespace
