/*
 * Checks both hang guards with short limits, against work and a pipe reader that really do block.
 */
#include "hang_guard.h"
#include "special_files.h"
#include "test_home.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace quorvel::testsupport;
using namespace std::chrono_literals;

namespace {

TEST(HangGuard, TellsWorkThatEndsFromWorkThatWaitsForGood) {
    EXPECT_TRUE(endsWithin(5s, [] {}));
    // Shared with the abandoned thread, which outlives the call; setting it afterwards lets that
    // thread finish.
    const auto release = std::make_shared<std::atomic<bool>>(false);
    EXPECT_FALSE(endsWithin(100ms, [release] {
        while (!*release)
            std::this_thread::sleep_for(1ms);
    }));
    *release = true;
}

TEST(HangGuard, FreesAReaderWaitingOnAPipeOnlyOnceTheDeadlineHasPassed) {
    const QString pipe = home() + QStringLiteral("/pipe");
    makeFifo(pipe);
    {
        const PipeRescue rescue({pipe}, 100ms);
        // A blocking open, as a reader that does not look before it opens makes.
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ::close(fd);
        EXPECT_TRUE(rescue.freed());
    }
    // Far from its deadline, this rescue has made no pass; its destructor wakes the thread, so the
    // test does not last ten seconds.
    const PipeRescue idle({pipe}, 10s);
    EXPECT_FALSE(idle.freed());
}

} // namespace
