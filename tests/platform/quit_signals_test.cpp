#include "platform/quit_signals.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace quorvel;

namespace {

TEST(QuitSignals, TermAndIntArriveOnTheEventLoopInOrderAndTheFormerHandlersComeBack) {
    struct sigaction formerTerm {
    }, formerInt{};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &formerTerm), 0);
    ASSERT_EQ(::sigaction(SIGINT, nullptr, &formerInt), 0);
    {
        QuitSignals watch;
        QSignalSpy spy(&watch, &QuitSignals::quitRequested);
        // Both land in the pipe before the loop reads it; the handler must neither end the process nor drop one.
        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_EQ(std::raise(SIGINT), 0);
        EXPECT_EQ(spy.count(), 0) << "the handler must not emit from inside the signal";
        ASSERT_TRUE(QTest::qWaitFor([&spy] { return spy.count() == 2; }, 5000));
        EXPECT_EQ(spy.at(0).at(0).toInt(), SIGTERM);
        EXPECT_EQ(spy.at(1).at(0).toInt(), SIGINT);
    }
    struct sigaction current {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, formerTerm.sa_handler);
    ASSERT_EQ(::sigaction(SIGINT, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, formerInt.sa_handler);
}

} // namespace
