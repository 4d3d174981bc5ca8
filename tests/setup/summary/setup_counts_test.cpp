/*
 * Checks what is counted for a profile and how SetupCounter handles counts that finish late, hang
 * or outlive it. The timing tests pass in a counting function that blocks on a promise, so the
 * test decides when a count ends. Results arrive through signals, so the tests run the event loop
 * while they wait.
 */
#include "setup/summary/setup_counts.h"

#include "hang_deadline.h"

#include "platform/background.h"
#include "setup/mcp/mcp_target.h"

#include "setup_fixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <future>
#include <memory>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::writeFile;

namespace {

class SetupCountsTest : public testsupport::SetupFixture {};

TEST_F(SetupCountsTest, CountsAgentsCommandsAndClaudeCodeServersOnly) {
    const Profile work = addProfile(u"Work"_s);
    EXPECT_EQ(countItems(work), (SetupCounts{0, 0, 0}));

    writeFile(work.codeDir + u"/agents/a.md"_s, "---\nname: a\n---\n");
    writeFile(work.codeDir + u"/agents/sub/b.MD"_s);
    writeFile(work.codeDir + u"/agents/notes.txt"_s);
    writeFile(work.codeDir + u"/commands/c.md"_s);
    writeFile(mcpConfigURL(work, MCPTarget::code), R"({"mcpServers": {"x": {}, "y": 3}, "other": 1})");
    writeFile(mcpConfigURL(work, MCPTarget::desktop), R"({"mcpServers": {"d": {}}})");
    // Agents are 2 because subfolders count and “.MD” matches too, while notes.txt doesn't.
    // Servers are 2 because “y” counts even though its value is a number; the desktop file adds
    // nothing.
    EXPECT_EQ(countItems(work), (SetupCounts{2, 1, 2}));

    writeFile(mcpConfigURL(work, MCPTarget::code), "[1, 2]");
    EXPECT_EQ(countItems(work).mcp, 0);
}

TEST_F(SetupCountsTest, ALateOlderCountNeverReplacesANewerOne) {
    const Profile work = addProfile(u"Work"_s);
    std::promise<void> release;
    // A shared future can be copied along with the lambda, which a plain std::future can't.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> calls = 0;
    SetupCounter counter([&, released](const Profile&) {
        // Only the first count waits; the test starts the second once the first is under way.
        if (++calls == 1) {
            released.wait();
            return SetupCounts{1, 1, 1};
        }
        return SetupCounts{2, 2, 2};
    });
    QSignalSpy finished(&counter, &SetupCounter::countFinished);
    QSignalSpy changed(&counter, &SetupCounter::countsChanged);

    counter.recount(work);
    // Without this wait the second count might run first and become the one that blocks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, quorvel::testsupport::hangDeadlineMs));
    counter.recount(work);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, quorvel::testsupport::hangDeadlineMs));
    EXPECT_EQ(counter.counts(), (SetupCounts{2, 2, 2}));

    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, quorvel::testsupport::hangDeadlineMs));
    EXPECT_EQ(counter.counts(), (SetupCounts{2, 2, 2}));
    // The late result still reports that it finished, but changes nothing, so only the newer count
    // was announced.
    EXPECT_EQ(changed.count(), 1);
}

// Counts that never end (a file whose reading hangs) take none of Qt's global pool, which painting and the work the
// app's end waits for use; a count that ends after its counter is gone hands back nothing.
TEST_F(SetupCountsTest, CountsThatHangLeaveQtsGlobalPoolFree) {
    const Profile work = addProfile(u"Work"_s);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> started = 0;
    auto counter = std::make_unique<SetupCounter>([&, released](const Profile&) {
        ++started;
        released.wait();
        return SetupCounts{1, 1, 1};
    });
    QSignalSpy changed(counter.get(), &SetupCounter::countsChanged);
    // One more than the global pool can run, so counts placed there would fill it completely.
    const int stuck = QThreadPool::globalInstance()->maxThreadCount() + 1;
    for (int i = 0; i < stuck; ++i)
        counter->recount(work);
    // One running count is enough, as their own pool may not start them all at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started > 0; }, quorvel::testsupport::hangDeadlineMs));
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);

    // The counts are still blocked here, so the destructor must not wait for them or the test
    // would hang.
    counter.reset();
    release.set_value();
    // The blocked functions use local variables of this test, so they must end before it returns.
    ASSERT_TRUE(abandonablePool().waitForDone(quorvel::testsupport::hangDeadlineMs));
    // Delivers anything a finished count may have queued, so that the check for zero signals means
    // something.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
