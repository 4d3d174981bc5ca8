#include "platform/tools.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

TEST(Tools, RunGivesTheExitStatusOrMinusOne) {
    EXPECT_EQ(tools::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}), 3);
    EXPECT_EQ(tools::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}), -1);
    EXPECT_EQ(tools::run(QStringLiteral("/no/such/tool"), {}), -1);
}

TEST(Tools, PathsCanBeOverriddenAndRestored) {
    const QString builtIn = tools::path(tools::Tool::codesign);
    EXPECT_TRUE(builtIn.endsWith(QStringLiteral("/quorvel-codesign")));
    tools::setPath(tools::Tool::codesign, QStringLiteral("/tmp/fake"));
    EXPECT_EQ(tools::path(tools::Tool::codesign), QStringLiteral("/tmp/fake"));
    tools::setPath(tools::Tool::codesign, {});
    EXPECT_EQ(tools::path(tools::Tool::codesign), builtIn);
}

} // namespace
