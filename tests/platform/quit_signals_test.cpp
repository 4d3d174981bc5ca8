#include "platform/quit_signals.h"

#include "hang_deadline.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace quorvel;

namespace {

// The terminal the app was started from closing (SIGHUP) ends it the way SIGTERM and SIGINT do.
TEST(QuitSignals, TermIntAndHupArriveOnTheEventLoopInOrderAndTheFormerHandlersComeBack) {
    const int watched[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction former[3]{};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(::sigaction(watched[i], nullptr, &former[i]), 0);
    {
        QuitSignals watch;
        QSignalSpy spy(&watch, &QuitSignals::quitRequested);
        // All land in the pipe before the loop reads it; the handler must neither end the process nor drop one.
        for (const int signal : watched)
            ASSERT_EQ(std::raise(signal), 0);
        EXPECT_EQ(spy.count(), 0) << "the handler must not emit from inside the signal";
        ASSERT_TRUE(QTest::qWaitFor([&spy] { return spy.count() == 3; }, quorvel::testsupport::hangDeadlineMs));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(spy.at(i).at(0).toInt(), watched[i]);
    }
    for (int i = 0; i < 3; ++i) {
        struct sigaction current {};
        ASSERT_EQ(::sigaction(watched[i], nullptr, &current), 0);
        EXPECT_EQ(current.sa_handler, former[i].sa_handler) << watched[i];
    }
}

// Started through nohup, the app outlives its terminal as the user asked.
TEST(QuitSignals, AHangUpTheAppWasStartedIgnoringStaysIgnored) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction former {};
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &former), 0);
    {
        QuitSignals watch;
        QSignalSpy spy(&watch, &QuitSignals::quitRequested);
        ASSERT_EQ(std::raise(SIGHUP), 0);
        // Had it reached the handler, its byte would wait in the pipe, which one turn of the loop reads.
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), 0);
        struct sigaction current {};
        ASSERT_EQ(::sigaction(SIGHUP, nullptr, &current), 0);
        EXPECT_EQ(current.sa_handler, SIG_IGN);
    }
    ASSERT_EQ(::sigaction(SIGHUP, &former, nullptr), 0);
}

} // namespace
