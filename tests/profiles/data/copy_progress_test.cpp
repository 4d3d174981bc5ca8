/*
 * Checks the figures a copy shows: the fraction worked out from done and total, and the signals
 * and resets around start and finish. The second test takes one object through two copies in a
 * row, because the figures of the first stay readable until the next start clears them.
 */
#include "profiles/data/copy_progress.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

TEST(CopyProgress, FractionIsDoneOverTotalCappedAtOneAndNoneWithoutATotal) {
    struct Case {
        qint64 done;
        qint64 total;
        std::optional<double> fraction;
    };
    // 150 of 100 is capped to 1.0, while totals of 0 and -3 give no fraction at all.
    const Case cases[] = {
        {150, 100, 1.0}, {0, 0, std::nullopt}, {0, 1, 0.0}, {50, 200, 0.25}, {7, -3, std::nullopt},
    };
    for (const Case& c : cases) {
        CopyProgress progress;
        progress.setDone(c.done);
        progress.setTotal(c.total);
        EXPECT_EQ(progress.fraction(), c.fraction) << c.done << " of " << c.total;
    }
}

TEST(CopyProgress, StartShowsTheTitleAndResetsTheFiguresWhichOutliveTheCopy) {
    CopyProgress progress;
    QSignalSpy titles(&progress, &CopyProgress::titleChanged);
    QSignalSpy dones(&progress, &CopyProgress::doneChanged);
    QSignalSpy totals(&progress, &CopyProgress::totalChanged);

    progress.start(u"Copying “Work”"_s);
    EXPECT_TRUE(progress.isCopying());
    EXPECT_EQ(titles.count(), 1);
    // Done was 0 already, so resetting it sends no signal; the repeated setDone(10) below is
    // silent for the same reason.
    EXPECT_EQ(dones.count(), 0);
    progress.setDone(10);
    progress.setDone(10);
    progress.setTotal(20);
    EXPECT_EQ(dones.count(), 1);
    EXPECT_EQ(totals.count(), 1);

    progress.finish();
    EXPECT_FALSE(progress.isCopying());
    EXPECT_EQ(progress.title(), QString());
    EXPECT_EQ(progress.done(), 10);
    EXPECT_EQ(progress.total(), 20);

    progress.start(u"Duplicating “Work”"_s);
    EXPECT_EQ(progress.title(), u"Duplicating “Work”"_s);
    EXPECT_EQ(progress.done(), 0);
    EXPECT_EQ(progress.total(), 0);
    // Two starts with a finish between them change the title three times.
    EXPECT_EQ(titles.count(), 3);
}

} // namespace
