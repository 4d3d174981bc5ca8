/*
 * Checks how long a notice stays on screen. The timeline watches the board: while the window is on
 * screen it shows the board's text and starts an 8 second wait, at whose end it clears the board.
 * Dismissing or closing the window clears it sooner, and a notice posted while the window is
 * closed starts its wait only on opening. The fake scheduler lets the tests fire a wait at once:
 * intervals() lists the waits asked for and pending() counts those still open.
 */
#include "windows/main/notice_timeline.h"

#include "window_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

class NoticeTimelineTest : public ::testing::Test {
protected:
    testsupport::FakeNoticeBoard board;
    testsupport::FakeTimerScheduler timers;
    // Declared last because it is built from the two fakes above: members are made in this order
    // and destroyed in reverse.
    NoticeTimeline timeline{board, timers};
};

TEST_F(NoticeTimelineTest, ANoticeGoesEightSecondsAfterItCameOnScreen) {
    timeline.setOnScreen(true);
    QSignalSpy shown(&timeline, &NoticeTimeline::shownTextChanged);
    board.setNotice(u"Copied text."_s);
    EXPECT_EQ(timeline.shownText(), u"Copied text."_s);
    EXPECT_EQ(timers.intervals(), QList<double>{8});
    ASSERT_TRUE(timers.fireLatest());
    EXPECT_EQ(board.text, QString());
    EXPECT_EQ(timeline.shownText(), QString());
    // One change when the text appeared and one when it went.
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(timers.pending(), 0);
}

TEST_F(NoticeTimelineTest, AnotherTextGetsItsOwnEightSecondsButTheSameTextKeepsTheFirstWait) {
    timeline.setOnScreen(true);
    board.setNotice(u"First"_s);
    board.setNotice(u"First"_s);
    EXPECT_EQ(timers.intervals(), QList<double>{8}) << "posting the same text again must not restart the wait";

    board.setNotice(u"Second"_s);
    EXPECT_EQ(timers.intervals(), (QList<double>{8, 8}));
    EXPECT_EQ(timers.pending(), 1) << "the first text's wait ends when it is replaced";
    EXPECT_EQ(timeline.shownText(), u"Second"_s);
    ASSERT_TRUE(timers.fireLatest());
    EXPECT_EQ(board.text, QString());
}

TEST_F(NoticeTimelineTest, DismissingClearsAtOnceAndEndsTheWait) {
    timeline.setOnScreen(true);
    board.setNotice(u"Something went wrong."_s);
    timeline.dismiss();
    EXPECT_EQ(board.text, QString());
    EXPECT_EQ(timeline.shownText(), QString());
    EXPECT_EQ(timers.pending(), 0);
}

TEST_F(NoticeTimelineTest, AClosingWindowClearsItsNoticeWithoutWaiting) {
    timeline.setOnScreen(true);
    board.setNotice(u"Imported “Work”."_s);
    timeline.setOnScreen(false);
    EXPECT_EQ(board.text, QString());
    EXPECT_EQ(timers.pending(), 0);
}

TEST_F(NoticeTimelineTest, ANoticePostedWhileTheWindowIsClosedWaitsForIt) {
    board.setNotice(u"Posted while closed"_s);
    EXPECT_EQ(timers.pending(), 0);
    EXPECT_EQ(timeline.shownText(), QString());
    timeline.setOnScreen(true);
    EXPECT_EQ(timeline.shownText(), u"Posted while closed"_s);
    EXPECT_EQ(timers.intervals(), QList<double>{8});
    // A timer that fires after its text was replaced by someone else leaves the new text alone.
    board.text = u"Replaced without a signal"_s;
    // The wait was started for "Posted while closed". When it ends, the board holds another text,
    // so clearing it would remove a notice that never had its time.
    ASSERT_TRUE(timers.fireLatest());
    EXPECT_EQ(board.text, u"Replaced without a signal"_s);
}

} // namespace
} // namespace quorvel
