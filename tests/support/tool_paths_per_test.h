#pragma once

#include "platform/tools.h"

#include <gtest/gtest.h>

namespace quorvel::testsupport {

// Tests point the app's tools at stand-ins; those choices end with the test that made them, so the next test of the
// process starts from the built-in tools.
class ToolPathsPerTest final : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override { tools::restoreBuiltInPaths(); }
};

} // namespace quorvel::testsupport
