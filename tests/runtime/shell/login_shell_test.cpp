#include "runtime/shell/login_shell.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

TEST(LoginShell, TheAnswerIsWhatLiesBetweenTheMarkers) {
    const struct {
        QByteArray output;
        std::optional<QByteArray> answer;
    } cases[] = {
        {"B\n/usr/bin:/bin\nE\n", "/usr/bin:/bin"},
        {"Welcome back!\nB\n/usr/bin\nE\n\x1b[H\x1b[2J\x1b[3J", "/usr/bin"},
        {"no line end before it B\n/usr/bin\nE\n", "/usr/bin"},
        {"B\nfirst\nsecond\nE\n", "first\nsecond"},
        {"B\nE\n", ""},
        {"B\n\nE\n", ""},
        {"B\n/usr/bin\n", std::nullopt},
        {"B\n/usr/binE\n", std::nullopt},
        {"E\nB\n/usr/bin\n", std::nullopt},
        {"/usr/bin\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(markedAnswer(c.output, "B", "E"), c.answer) << c.output.constData();
}

} // namespace
