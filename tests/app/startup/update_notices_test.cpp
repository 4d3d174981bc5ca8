#include "app/startup/update_notices.h"

#include "services/updates/update_manager.h"

#include "fake_prompter.h"
#include "fake_timer_scheduler.h"
#include "markup_check.h"
#include "review.h"
#include "test_home.h"
#include "updates/fake_updater.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// The version an install names comes from the update feed: the window of its own shows it as the characters it is.
TEST(UpdateNotices, MarkupInTheFeedsVersionShowsAsText) {
    const QString sample = testsupport::markupSample(testsupport::home());
    testsupport::FakeTimerScheduler timers;
    testsupport::ManagedFakeUpdater made;
    testsupport::FakePrompter prompter;
    prompter.answers = {0};
    UpdateManager updates(
        testsupport::writeInfo({{u"QuorvelUpdateFeedURL"_s, u"https://updates.example.org/f"_s},
                                {u"QuorvelUpdatePublicKey"_s, u"x6O//W/SrX3meboXxUb7MnFkNlUuv3wHsmoVwCKoMlY="_s}}),
        made.factory(), timers, prompter, [] { return QStringList(); });
    UpdateNotices shown(updates, {.mainWindowOpen = [] { return false; }, .setNotice = [](const QString&) {}});
    ASSERT_TRUE(made.delegate->shouldInstallUpdate(sample));
    emit made.updater->installStarted(sample);
    ASSERT_TRUE(shown.window());
    EXPECT_EQ(testsupport::expectShownAsText(*shown.window(), sample), 1);
}

// An install the user agreed to when a scheduled check offered it, told to wherever the user is: the main window's
// notice while that window is open, a window of its own otherwise.
TEST(UpdateNotices, TheUserSeesHowAnAgreedInstallGoesAndHowItEnds) {
    struct Case {
        const char* what;
        bool mainWindowOpen;
        QString error;
        QString ending;
    };
    const QString installed = u"Quorvel 2.0.0 is installed. Quorvel quits and opens again in a moment."_s;
    const QString refused =
        u"Quorvel 2.0.0 could not be installed. The update's signature is not valid. Nothing was installed."_s;
    for (const Case& c : {
             Case{"fails, no window open", false, u"The update's signature is not valid. Nothing was installed."_s,
                  refused},
             Case{"succeeds, no window open", false, {}, installed},
             Case{"fails, main window open", true, u"The update's signature is not valid. Nothing was installed."_s,
                  refused},
             Case{"succeeds, main window open", true, {}, installed},
         }) {
        SCOPED_TRACE(c.what);
        testsupport::FakeTimerScheduler timers;
        testsupport::ManagedFakeUpdater made;
        testsupport::FakePrompter prompter;
        prompter.answers = {0};
        UpdateManager updates(
            testsupport::writeInfo({{u"QuorvelUpdateFeedURL"_s, u"https://updates.example.org/f"_s},
                                    {u"QuorvelUpdatePublicKey"_s, u"x6O//W/SrX3meboXxUb7MnFkNlUuv3wHsmoVwCKoMlY="_s}}),
            made.factory(), timers, prompter, [] { return QStringList(); });
        QWidget mainWindow;
        if (c.mainWindowOpen)
            mainWindow.show();
        QStringList notices;
        UpdateNotices shown(updates, {
                                         .mainWindowOpen = [&mainWindow] { return mainWindow.isVisible(); },
                                         .setNotice = [&notices](const QString& text) { notices.append(text); },
                                     });
        // What the user sees now: the notice line, or the text of the window of its own.
        const auto seen = [&]() -> QString {
            if (c.mainWindowOpen)
                return notices.value(notices.size() - 1);
            if (!shown.window() || !shown.window()->isVisible())
                return {};
            return shown.window()->findChild<QLabel*>(u"updateNoticeText"_s)->text();
        };

        // The scheduled check found 2.0.0 and the user chose "Install and Relaunch".
        ASSERT_TRUE(made.delegate->shouldInstallUpdate(u"2.0.0"_s));
        EXPECT_EQ(seen(), QString());
        emit made.updater->installDownloadProgress(u"2.0.0"_s, 0, 46'000'000);
        emit made.updater->installDownloadProgress(u"2.0.0"_s, 23'456'789, 46'000'000);
        EXPECT_EQ(seen(), u"Downloading Quorvel 2.0.0… 23.5 MB of 46 MB"_s);
        if (!c.mainWindowOpen)
            testsupport::grabForReview(*shown.window(), u"update-notice-window-downloading.png"_s);
        emit made.updater->installStarted(u"2.0.0"_s);
        EXPECT_EQ(seen(), u"Installing Quorvel 2.0.0…"_s);
        if (c.error.isEmpty())
            made.delegate->prepareForRelaunch();
        emit made.updater->cycleFinished(c.error);
        EXPECT_EQ(seen(), c.ending);
        if (!c.mainWindowOpen) {
            EXPECT_TRUE(notices.isEmpty());
            testsupport::grabForReview(*shown.window(), c.error.isEmpty() ? u"update-notice-window-installed.png"_s
                                                                          : u"update-notice-window-failed.png"_s);
        } else {
            EXPECT_EQ(shown.window(), nullptr);
        }
    }
}

// Counts how often a window is shown and brought to the front.
class ShowsAndRaises final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++shows;
        else if (event->type() == QEvent::ZOrderChange)
            ++raises;
        return false;
    }
    int shows = 0;
    int raises = 0;
};

// A download reports its progress several times a second: the window comes up once and is then left where it is, under
// whatever the user moves over it. Closed, it stays closed for the rest of that download and install; only how the
// install ended brings it back, and that outcome says truly that the new version is in place.
TEST(UpdateNotices, TheProgressComesUpOnceAndStaysClosedOnceClosedUntilTheOutcome) {
    testsupport::FakeTimerScheduler timers;
    testsupport::ManagedFakeUpdater made;
    testsupport::FakePrompter prompter;
    prompter.answers = {0, 0};
    UpdateManager updates(
        testsupport::writeInfo({{u"QuorvelUpdateFeedURL"_s, u"https://updates.example.org/f"_s},
                                {u"QuorvelUpdatePublicKey"_s, u"x6O//W/SrX3meboXxUb7MnFkNlUuv3wHsmoVwCKoMlY="_s}}),
        made.factory(), timers, prompter, [] { return QStringList(); });
    UpdateNotices shown(updates, {.mainWindowOpen = [] { return false; }, .setNotice = [](const QString&) {}});
    const auto text = [&] { return shown.window()->findChild<QLabel*>(u"updateNoticeText"_s)->text(); };

    ASSERT_TRUE(made.delegate->shouldInstallUpdate(u"9.9.9"_s));
    emit made.updater->installDownloadProgress(u"9.9.9"_s, 0, 46'000'000);
    ASSERT_TRUE(shown.window());
    EXPECT_TRUE(shown.window()->isVisible());
    ShowsAndRaises watch;
    shown.window()->installEventFilter(&watch);
    for (const qint64 received : {4'000'000, 8'000'000, 12'000'000})
        emit made.updater->installDownloadProgress(u"9.9.9"_s, received, 46'000'000);
    EXPECT_EQ(text(), u"Downloading Quorvel 9.9.9… 12 MB of 46 MB"_s);
    EXPECT_EQ(watch.shows, 0);
    EXPECT_EQ(watch.raises, 0) << "each step of the download brought the window to the front again";

    auto* buttons = shown.window()->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Close), Qt::LeftButton);
    EXPECT_FALSE(shown.window()->isVisible());
    for (const qint64 received : {16'000'000, 46'000'000})
        emit made.updater->installDownloadProgress(u"9.9.9"_s, received, 46'000'000);
    emit made.updater->installStarted(u"9.9.9"_s);
    EXPECT_FALSE(shown.window()->isVisible()) << "the progress opened the window the user had closed";
    EXPECT_EQ(watch.shows, 0);

    // The build is in place; only its reopening failed.
    emit made.updater->installed(u"9.9.9"_s);
    emit made.updater->cycleFinished(u"Quorvel 9.9.9 is installed, but it cannot open again by itself (The relaunch "
                                     u"helper is missing.). Quit Quorvel and open it again to use the new version."_s);
    EXPECT_TRUE(shown.window()->isVisible());
    EXPECT_EQ(watch.shows, 1);
    EXPECT_TRUE(text().startsWith(u"Quorvel 9.9.9 is installed, but it cannot open again by itself"_s))
        << text().toStdString();
    EXPECT_FALSE(text().contains(u"could not be installed"_s));
    testsupport::grabForReview(*shown.window(), u"update-notice-window-installed-not-reopened.png"_s);

    // Closing the outcome leaves the next install free to show its progress.
    QTest::mouseClick(buttons->button(QDialogButtonBox::Close), Qt::LeftButton);
    ASSERT_TRUE(made.delegate->shouldInstallUpdate(u"9.9.10"_s));
    emit made.updater->installDownloadProgress(u"9.9.10"_s, 0, 46'000'000);
    EXPECT_TRUE(shown.window()->isVisible());
    EXPECT_EQ(text(), u"Downloading Quorvel 9.9.10… Zero KB of 46 MB"_s);
}

} // namespace
