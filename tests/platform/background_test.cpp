/*
 * Checks that background work runs on another thread and that its result, or the text of what it
 * threw, comes back on the main thread for as long as the context object lives. Callbacks arrive
 * through the event loop, so the tests run it with qWaitFor or processEvents. Where the context
 * has to be gone first, a semaphore holds the work back.
 */
#include "platform/background.h"
#include "platform/error.h"

#include "hang_deadline.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

TEST(Background, WorkRunsOffTheMainThreadAndItsResultComesBackOnIt) {
    QObject context;
    QThread* worker = nullptr;
    QThread* receiver = nullptr;
    std::optional<int> result;
    runInBackground(
        &context,
        [&worker] {
            // Written on the worker's thread and read by the test only after the result has come
            // back, so the two threads do not use it at the same time.
            worker = QThread::currentThread();
            return 42;
        },
        [&](int value) {
            receiver = QThread::currentThread();
            result = value;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, quorvel::testsupport::hangDeadlineMs));
    EXPECT_EQ(*result, 42);
    EXPECT_NE(worker, QCoreApplication::instance()->thread());
    EXPECT_EQ(receiver, QCoreApplication::instance()->thread());
}

TEST(Background, FailuresComeBackAsMessagesOnTheMainThread) {
    QObject context;
    std::optional<QString> message;
    bool done = false;
    QThread* receiver = nullptr;
    // The return type is spelled out because a body that only throws would be taken as void, which
    // does not fit a done callback that takes an int.
    runInBackground(
        &context, []() -> int { throw Error(7, u"Couldn’t copy “Work”."_s); }, [&](int) { done = true; },
        [&](const QString& text) {
            receiver = QThread::currentThread();
            message = text;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return message.has_value(); }, quorvel::testsupport::hangDeadlineMs));
    EXPECT_EQ(*message, u"Couldn’t copy “Work”."_s);
    EXPECT_FALSE(done);
    EXPECT_EQ(receiver, QCoreApplication::instance()->thread());

    // Cleared so that the next wait cannot be satisfied by the first message.
    message.reset();
    runInBackground(
        &context, [] { throw std::runtime_error("plain failure"); }, [&] { done = true; },
        [&](const QString& text) { message = text; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return message.has_value(); }, quorvel::testsupport::hangDeadlineMs));
    EXPECT_EQ(*message, u"plain failure"_s);
    EXPECT_FALSE(done);
}

TEST(Background, AFollowUpRunsHoweverTheWorkEnded) {
    QObject context;
    // Each wait ends before the next task starts, so every step of the count belongs to one way of
    // ending: a normal return, a standard exception and an Error.
    int followUps = 0;
    runInBackgroundThenAlways(
        &context, [] {}, [&] { ++followUps; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return followUps == 1; }, quorvel::testsupport::hangDeadlineMs));
    runInBackgroundThenAlways(
        &context, [] { throw std::runtime_error("not one of ours"); }, [&] { ++followUps; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return followUps == 2; }, quorvel::testsupport::hangDeadlineMs));
    runInBackgroundThenAlways(
        &context, [] { throw Error(7, u"ours"_s); }, [&] { ++followUps; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return followUps == 3; }, quorvel::testsupport::hangDeadlineMs));
}

TEST(Background, NothingComesBackOnceTheContextIsGone) {
    auto context = std::make_unique<QObject>();
    QSemaphore contextGone;
    bool handedBack = false;
    auto future = runInBackground(
        context.get(),
        [&contextGone] {
            // Holds the work until the context has been destroyed; otherwise it could finish early
            // and hand its result back, and the outcome would depend on timing.
            contextGone.acquire();
            return 1;
        },
        [&](int) { handedBack = true; });
    context.reset();
    contextGone.release();
    // Once the work has ended, one round of events would deliver a callback that was still queued.
    // The flag staying false therefore means that it was dropped, not that it is late.
    future.waitForFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(future.result(), 1);
    EXPECT_FALSE(handedBack);
}

// A result that owns something, such as a lock, cannot be copied: it moves to done, or goes with the task when there is
// no one left to hand it to.
TEST(Background, AResultThatCannotBeCopiedMovesToDoneOrGoesWithTheTask) {
    // Counts destructions, which can happen on either thread, hence the atomic. The deleted copy
    // constructor also leaves the type without a move, so it travels in a unique_ptr.
    struct Owned {
        explicit Owned(std::atomic<int>& gone) : m_gone(gone) {}
        Owned(const Owned&) = delete;
        ~Owned() { ++m_gone; }
        std::atomic<int>& m_gone;
    };
    std::atomic<int> gone = 0;
    QObject context;
    std::unique_ptr<Owned> received;
    runInBackground(
        &context, [&gone] { return std::make_unique<Owned>(gone); },
        [&](std::unique_ptr<Owned> result) { received = std::move(result); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return received != nullptr; }, quorvel::testsupport::hangDeadlineMs));
    // Zero shows that the object was passed along without being destroyed on the way.
    EXPECT_EQ(gone, 0);

    auto contextGone = std::make_unique<QObject>();
    QSemaphore go;
    auto future = runInBackground(
        contextGone.get(),
        [&] {
            go.acquire();
            return std::make_unique<Owned>(gone);
        },
        [&](std::unique_ptr<Owned>) { ADD_FAILURE() << "handed back without a context"; });
    contextGone.reset();
    go.release();
    future.waitForFinished();
    QCoreApplication::processEvents();
    // The future shares in the stored result and would keep it alive. The first object is still
    // held by received, so a count of 1 can only be the second one.
    future = {};
    // The task lets go of its share of the result on its own thread, once it has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone == 1; }, quorvel::testsupport::hangDeadlineMs));
}

} // namespace
