#include "app/startup/update_notices.h"

#include "services/updates/update_manager.h"

#include "fake_prompter.h"
#include "fake_timer_scheduler.h"
#include "review.h"
#include "updates/fake_updater.h"

#include <QDialog>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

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

} // namespace
