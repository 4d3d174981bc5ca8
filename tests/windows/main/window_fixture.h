#pragma once

#include "platform/preferences_domain.h"
#include "profiles/data/copy_progress.h"
#include "profiles/data/copy_runner.h"
#include "profiles/data/profile_data.h"
#include "profiles/profile_store.h"
#include "ui/requests/ui_requests.h"
#include "windows/main/root_view.h"

#include "fake_clock.h"
#include "fake_menu_bar_services.h"
#include "fake_notice_board.h"
#include "fake_timer_scheduler.h"
#include "hook_recorder.h"
#include "recording_desktop_services.h"
#include "test_home.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace quorvel::testsupport {

// Everything the main window works with, each a test's own: a store over the temporary home, fake engine, account,
// timer and desktop services, user defaults of a test domain, and recorders of the calls into the runtime.
class WindowFixture : public ::testing::Test {
protected:
    // Appends a profile with folders under the profiles folder and saves the store.
    Profile addProfile(const QString& name, ProfileColor color = ProfileColor::blue, const QString& symbol = {});

    // The services of a root view over this fixture.
    RootViewServices services();

    QString dataFolder = home() + QStringLiteral("/Library/Application Support/Quorvel");
    QString profilesRoot = dataFolder + QStringLiteral("/Profiles");
    FakeClock clock{QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC)};
    HookRecorder recorder;
    ProfileStore store{dataFolder + QStringLiteral("/profiles.json"), profilesRoot, clock, recorder.hooks};
    CopyProgress progress;
    CopyRunner copyRunner{progress};
    ProfileData data{store, copyRunner, clock};
    FakeProfileRunner runner;
    FakeAccountEmails emails;
    FakeNoticeBoard notices;
    FakeTimerScheduler timers;
    RecordingDesktopServices desktop;
    PreferencesDomain defaults{QStringLiteral("com.quorvel.window-test")};
    UIRequests requests;
    std::optional<QString> installedClaude;
    // "wrappers <names>" for every rewrite of the shell wrappers, "edits <name> running|closed" for every edit
    // applied, "terminal <name>" and "settings".
    QStringList calls;
};

} // namespace quorvel::testsupport
