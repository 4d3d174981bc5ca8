/*
 * Drives the main window in one process, from the menu-bar popup to a running Claude. A click in
 * the popup opens the window through the router, the sheet adds a profile to the store, and the
 * sidebar's Open action starts a process that is checked through its command line and the row's
 * status. The fixture holds the objects that the window's services are built from; the engine has
 * to start first, because the runner and the notice board are made from it.
 */
#include "app/shell/app_shell.h"
#include "app/shell/menu_bar_popup.h"
#include "app/shell/window_router.h"
#include "platform/timer_scheduler.h"
#include "profiles/app_paths.h"
#include "profiles/data/copy_progress.h"
#include "profiles/data/copy_runner.h"
#include "profiles/data/profile_data.h"
#include "runtime/app_copy/app_copy_upkeep.h"
#include "runtime/claude/compat.h"
#include "runtime/shell/shell_wrappers.h"
#include "services/profile_services/engine_runner.h"
#include "ui/requests/ui_requests.h"
#include "windows/main/notice_board.h"
#include "windows/main/root_model.h"
#include "windows/main/root_view.h"
#include "windows/main/sheets/new_profile_sheet.h"
#include "windows/main/sidebar.h"
#include "windows/main/sidebar_model.h"

#include "engine_fixture.h"
#include "fake_menu_bar_services.h"
#include "hang_deadline.h"
#include "recording_desktop_services.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// The app's own objects over the fixture Claude installed in the test's home: the menu-bar window's "Manage
// Profiles…" opens the main window, whose sheet creates a profile that the sidebar then opens for real.
class MainWindowEndToEnd : public testsupport::EngineTest {
protected:
    // Dereferences runner and notices, which are null until the test has started the engine, so it
    // must not be called earlier.
    std::unique_ptr<QWidget> mainContent() {
        return std::make_unique<RootView>(RootViewServices{
            .store = *store,
            .data = data,
            .runner = *runner,
            .emails = emails,
            .notices = *notices,
            .requests = requests,
            .defaults = defaults,
            .desktop = desktop,
            .timers = TimerScheduler::system(),
            .openInTerminal = {},
            .openSettings = {},
            .installedClaudeVersion = &Compat::installedVersion,
            .syncShellWrappers = &syncShellWrappers,
            .applyEdits =
                [this](const Profile& profile, bool running) {
                    RuntimeManager::applyEdits(profile, running, store.get(), {}, *store);
                },
        });
    }

    // Order matters: copyRunner is built from progress, and data from copyRunner, and members are
    // initialised as declared. The inherited store is dereferenced here too, so it must be set
    // before these members are constructed.
    CopyProgress progress;
    CopyRunner copyRunner{progress};
    ProfileData data{*store, copyRunner, clock};
    testsupport::FakeAccountEmails emails;
    testsupport::FakeKeepAwake keepAwake;
    testsupport::RecordingDesktopServices desktop;
    UIRequests requests;
    // Filled in by the test. Declared last, these two are destroyed before the members above.
    std::unique_ptr<EngineRunner> runner;
    std::unique_ptr<EngineNoticeBoard> notices;
};

// The kernel separates the arguments with NUL characters; as spaces they can be searched and
// printed. A process that has already gone gives an empty string, which fails the caller's check.
QString commandLine(qint32 pid) {
    QFile file(u"/proc/%1/cmdline"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).replace(QChar(0), u' ');
}

TEST_F(MainWindowEndToEnd, ManageProfilesCreatesAProfileAndOpensIt) {
    Engine& started = startEngine();
    runner = std::make_unique<EngineRunner>(started);
    notices = std::make_unique<EngineNoticeBoard>(started);
    WindowRouter router;
    router.setMainContent([this] { return mainContent(); });
    // Declared after the router it is given, so the shell is destroyed first.
    AppShell shell({*store, *runner, keepAwake, emails, {}, {}}, router);

    auto* manage = shell.popup().findChild<QAbstractButton*>(u"manageProfilesButton"_s);
    ASSERT_NE(manage, nullptr);
    manage->click();
    auto* view = qobject_cast<RootView*>(router.window(u"main"_s));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));

    view->model().setShowNew(true);
    auto* sheet = qobject_cast<NewProfileSheet*>(view->newProfileSheet());
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->findChild<QLineEdit*>(u"nameField"_s), u"Work"_s);
    // Return submits the sheet. The store is read straight afterwards without waiting, so the
    // profile must be created within this key event.
    QTest::keyClick(sheet->findChild<QLineEdit*>(u"nameField"_s), Qt::Key_Return);
    ASSERT_EQ(store->profiles().size(), 1);
    const Profile work = store->profiles().constFirst();
    EXPECT_EQ(view->model().selection(), work.id);
    // The new profile's shell command was written.
    EXPECT_TRUE(QFile::exists(paths::binURL() + u"/claude-work"_s));

    // Row 0 is the new profile, the single one in the store. The menu owns its actions, so it has
    // to stay alive until Open is triggered.
    std::unique_ptr<QMenu> menu = view->sidebar().rowMenu(0);
    QAction* open = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == u"Open"_s)
            open = action;
    }
    ASSERT_NE(open, nullptr);
    open->trigger();
    const auto app = waitUntilRunning(work);
    ASSERT_TRUE(app.has_value()) << started.notice().toStdString();
    EXPECT_TRUE(commandLine(app->processIdentifier).contains(u"--user-data-dir="_s + work.desktopDir))
        << commandLine(app->processIdentifier).toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The index is fetched anew on each poll, since a model change may make an earlier one
            // invalid.
            const QModelIndex row = view->sidebar().list()->model()->index(0, 0);
            return row.data(SidebarModel::StatusRole).toString().startsWith(u"Running"_s);
        },
        testsupport::hangDeadlineMs));
    view->close();
}

} // namespace
} // namespace quorvel
