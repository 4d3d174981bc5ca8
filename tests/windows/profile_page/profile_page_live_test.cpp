/*
 * Drives the profile page against a running engine and a real process instead of recorded calls.
 * Clicks on the view's buttons go through the model and the engine adapter to the engine, and the
 * outcome is read back from Linux's /proc as well as from the model and the buttons shown. The
 * steps build on each other: the isolation check needs the process started by the open click, and
 * the quit click ends that same process.
 */
#include "windows/profile_page/profile_page_view.h"

#include "engine_fixture.h"
#include "fake_menu_bar_services.h"
#include "fake_timer_scheduler.h"
#include "hang_deadline.h"

#include "ui/requests/ui_requests.h"
#include "runtime/app_copy/profile_jobs.h"
#include "windows/profile_page/engine_page_adapter.h"
#include "windows/profile_page/profile_edit_applier.h"
#include "windows/profile_page/profile_page_model.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

// An unreadable file gives an empty array, the same as an empty one; ended() relies on this to
// count a vanished process as gone.
QByteArray procFile(qint32 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gone, or ended and waiting to be reaped.
bool ended(qint32 pid) {
    const QByteArray stat = procFile(pid, "stat");
    // The command name sits in parentheses and may itself contain spaces or ")", so the state is
    // found from the last one: in "42 (a) b) Z 1" it is two characters further on, "Z".
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 || stat.mid(close + 2, 1) == "Z" || stat.mid(close + 2, 1) == "X";
}

class ProfilePageLiveTest : public EngineTest {};

TEST_F(ProfilePageLiveTest, OpenStartsTheProfileQuitEndsItAndTheLiveCheckPasses) {
    const Profile work = addProfile(QStringLiteral("Work"));
    Engine& running = startEngine();
    EnginePageAdapter engineAdapter(running);
    FakeAccountEmails emails;
    UIRequests requests;
    FakeTimerScheduler timers;
    ProfileJobs jobs;
    ProfileEditApplier applier(*store, timers, jobs, {});
    ProfilePageServices services = ProfilePageServices::system();
    // Checks against this test's store and engine, so the process opened below is among those
    // examined.
    services.checkIsolation = [&](const Profile& profile) {
        return IsolationCheck::run(profile, *store, running.running(), settings->useProfileIcons());
    };
    ProfilePageModel model(work.id, {}, *store, engineAdapter, emails, requests, applier, services);
    ProfilePageView view(model);
    view.show();

    view.findChild<QPushButton*>(QStringLiteral("openButton"))->click();
    const std::optional<RunningApplication> app = waitUntilRunning(work);
    ASSERT_TRUE(app);
    // The process runs with the profile's own folders.
    const QList<QByteArray> args = procFile(app->processIdentifier, "cmdline").split('\0');
    EXPECT_TRUE(args.contains("--user-data-dir=" + work.desktopDir.toUtf8()))
        << procFile(app->processIdentifier, "cmdline").toStdString();
    // Entries in environ, as in cmdline, end with a NUL byte, so splitting there allows
    // whole-entry matches.
    const QList<QByteArray> env = procFile(app->processIdentifier, "environ").split('\0');
    EXPECT_TRUE(env.contains("CLAUDE_CONFIG_DIR=" + work.codeDir.toUtf8()));

    ASSERT_TRUE(QTest::qWaitFor([&] { return view.findChild<QPushButton*>(QStringLiteral("quitButton")) != nullptr; },
                                hangDeadlineMs));
    view.findChild<QPushButton*>(QStringLiteral("verifyIsolationButton"))->click();
    // Read straight after the click with no wait, so the check must finish within the click
    // handler.
    ASSERT_TRUE(model.checks());
    EXPECT_EQ(model.checks()->size(), 6);
    for (const IsolationCheck::Item& item : *model.checks())
        EXPECT_TRUE(item.ok) << item.title.toStdString() << ": " << item.detail.toStdString();

    view.findChild<QPushButton*>(QStringLiteral("quitButton"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended(app->processIdentifier); }, hangDeadlineMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !running.isRunning(work); }, hangDeadlineMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.findChild<QPushButton*>(QStringLiteral("openButton")) != nullptr; },
                                hangDeadlineMs));
}

} // namespace
