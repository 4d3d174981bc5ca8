#include "windows/main/pending_notices.h"

#include "platform/preferences_domain.h"
#include "windows/main/notice_timeline.h"

#include "file_size_limit.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

class PendingNoticesTest : public testsupport::WindowFixture {
protected:
    const QStringList startNotices{u"Undid an interrupted copy."_s, u"profiles.json couldn't be read."_s,
                                   u"Another program changed profiles.json."_s};
    NoticeTimeline timeline{notices, timers};
};

// Each notice of the start shows in turn, for its own 8 seconds, and is forgotten once it has been on screen.
TEST_F(PendingNoticesTest, StartNoticesShowOneAfterAnother) {
    PendingNotices pending(notices, defaults);
    for (const QString& text : startNotices)
        pending.add(text);
    EXPECT_EQ(notices.text, startNotices[0]) << "the first waits on the board for the window";
    EXPECT_EQ(pending.pending(), startNotices) << "nothing is shown before the window opens";

    timeline.setOnScreen(true);
    QStringList seen;
    // Bounded: a notice that is never forgotten would come back without end.
    for (int turn = 0; turn <= startNotices.size() && !timeline.shownText().isEmpty(); ++turn) {
        seen.append(timeline.shownText());
        ASSERT_TRUE(timers.fireLatest());
    }
    EXPECT_EQ(seen, startNotices);
    EXPECT_TRUE(pending.pending().isEmpty());
    EXPECT_FALSE(defaults.contains(QString::fromLatin1(PendingNotices::defaultsKey)));
}

// A session that never opens the main window leaves its notices to the next start; one that shows some leaves only
// the rest.
TEST_F(PendingNoticesTest, NoticesNotShownWaitForALaterStart) {
    {
        PendingNotices pending(notices, defaults);
        for (const QString& text : startNotices)
            pending.add(text);
    }
    notices.setNotice(QString());
    {
        PendingNotices later(notices, defaults);
        EXPECT_EQ(later.pending(), startNotices);
        EXPECT_EQ(notices.text, startNotices[0]);
        timeline.setOnScreen(true);
        // The window closes while the first shows: it was seen, and the next waits on the board.
        timeline.setOnScreen(false);
        EXPECT_EQ(notices.text, startNotices[1]);
    }
    notices.setNotice(QString());
    PendingNotices third(notices, defaults);
    EXPECT_EQ(third.pending(), startNotices.mid(1));
}

// A notice posted meanwhile takes the board; the waiting one comes back once it has gone, and is not queued twice.
TEST_F(PendingNoticesTest, ANoticePostedMeanwhileDoesNotReplaceAWaitingOne) {
    PendingNotices pending(notices, defaults);
    pending.add(startNotices[0]);
    pending.add(startNotices[0]);
    notices.setNotice(u"Claude started for “Work”."_s);
    timeline.setOnScreen(true);
    EXPECT_EQ(timeline.shownText(), u"Claude started for “Work”."_s);
    EXPECT_EQ(pending.pending(), QStringList{startNotices[0]});
    timeline.dismiss();
    EXPECT_EQ(timeline.shownText(), startNotices[0]);
    EXPECT_TRUE(pending.pending().isEmpty());
    timeline.dismiss();
    EXPECT_EQ(notices.text, QString());
}

// An unreadable profiles file is told at start, before the first save sets it aside, and the save is told after.
TEST_F(PendingNoticesTest, AnUnreadableProfilesFileIsToldAtStart) {
    testsupport::writeFile(store.filePath(), "{ not json");
    ProfileStore unreadable{store.filePath(), profilesRoot, clock, recorder.hooks};
    ASSERT_TRUE(unreadable.profiles().isEmpty());
    PendingNotices pending(notices, defaults);
    KeptFileNotices kept(unreadable, pending);
    ASSERT_EQ(pending.pending().size(), 1);
    EXPECT_TRUE(notices.text.startsWith(u"profiles.json couldn't be read, so no profiles are shown."_s))
        << notices.text.toStdString();

    unreadable.save();
    ASSERT_EQ(pending.pending().size(), 2);
    EXPECT_TRUE(pending.pending()[1].startsWith(u"profiles.json couldn't be read. It is kept as “~/"_s));
}

// The window never opened; the next start reads the file the save wrote. It says nothing of an unreadable file any
// more, only of the one that was kept aside, and tells of a save that fails.
TEST_F(PendingNoticesTest, ALaterStartSaysOnlyWhatItFoundAndEveryFailedSave) {
    testsupport::writeFile(store.filePath(), "{ not json");
    {
        ProfileStore unreadable{store.filePath(), profilesRoot, clock, recorder.hooks};
        PendingNotices pending(notices, defaults);
        KeptFileNotices kept(unreadable, pending);
        unreadable.save();
        ASSERT_EQ(pending.pending().size(), 2);
    }
    ProfileStore read{store.filePath(), profilesRoot, clock, recorder.hooks};
    PendingNotices pending(notices, defaults);
    KeptFileNotices kept(read, pending);
    ASSERT_EQ(pending.pending().size(), 1);
    EXPECT_TRUE(pending.pending()[0].startsWith(u"profiles.json couldn't be read. It is kept as “~/"_s));
    EXPECT_EQ(notices.text, pending.pending()[0]);

    read.setProfiles({});
    {
        const testsupport::FileSizeLimit fullDisk(8);
        read.save();
    }
    ASSERT_EQ(pending.pending().size(), 2);
    EXPECT_EQ(pending.pending()[1],
              u"The profiles shown here couldn't be saved (File too large). profiles.json is as it was."_s);
}

} // namespace
} // namespace quorvel
