#include "profiles/usage/message_id_set.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorvel::TokenUsage;

namespace {

TEST(MessageIdSet, AnIdCountsOnceAndOnlyTheSameBytesAreTheSameId) {
    using namespace std::string_view_literals;
    struct Step {
        std::string_view id;
        bool added;
    };
    const Step steps[] = {
        {"msg_01A", true},
        {"msg_01A", false},
        {"msg_01", true},
        {"msg_01AB", true},
        {"MSG_01A", true},
        {"", true},
        {"", false},
        {"a\0b"sv, true},
        {"a", true},
        {"a\0c"sv, true},
        {"a\0b"sv, false},
        // Found again rather than added: the next ask compares with it first.
        {"msg_01", false},
        {"msg_01", false},
        {"msg_01A", false},
        {"msg_01B", true},
    };
    MessageIdSet seen;
    for (const Step& step : steps)
        EXPECT_EQ(seen.insert(step.id), step.added) << "after the steps before, " << std::string(step.id);
}

// A week of busy logs holds far more ids than the table starts with: every id must survive each time it grows.
TEST(MessageIdSet, KeepsEveryIdAcrossGrowth) {
    constexpr int count = 200000;
    const auto id = [](int i) { return "msg_01" + std::to_string(i * 7919); };
    MessageIdSet seen;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(seen.insert(id(i))) << i;
    for (int i = 0; i < count; ++i)
        ASSERT_FALSE(seen.insert(id(i))) << i;
    EXPECT_TRUE(seen.insert(id(count)));
}

} // namespace
