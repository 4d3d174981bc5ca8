#include "window/main_window_content.h"

#include "app/shell/window_router.h"
#include "platform/desktop_services.h"
#include "platform/preferences_domain.h"
#include "platform/timer_scheduler.h"
#include "profiles/data/profile_data.h"
#include "profiles/profile_store.h"
#include "runtime/app_copy/app_copy_upkeep.h"
#include "runtime/claude/compat.h"
#include "runtime/engine/engine.h"
#include "runtime/shell/shell_wrappers.h"
#include "runtime/shell/terminal_launcher.h"
#include "window/main/notice_board.h"
#include "window/main/root_view.h"
#include "window/ui_requests.h"

#include <QPointer>

namespace quorvel {

std::unique_ptr<RootView> createMainWindowContent(ProfileRunner& runner, AccountEmails& emails, WindowRouter& router,
                                                  RootViewParts parts) {
    ProfileStore& store = ProfileStore::shared();
    // The engine's notice as the window sees it, kept as long as the app runs: the window comes and goes.
    static EngineNoticeBoard* const notices = new EngineNoticeBoard(Engine::shared());
    RootViewServices services{
        .store = store,
        .data = ProfileData::shared(),
        .runner = runner,
        .emails = emails,
        .notices = *notices,
        .requests = UIRequests::shared(),
        .defaults = PreferencesDomain::standardUserDefaults(),
        .desktop = DesktopServices::shared(),
        .timers = TimerScheduler::system(),
        .openInTerminal = [](const Profile& profile) { openClaudeCodeInTerminal(profile); },
        .openSettings =
            [router = QPointer<WindowRouter>(&router)] {
                if (router)
                    router->openSettings();
            },
        .installedClaudeVersion = &Compat::installedVersion,
        .syncShellWrappers = &syncShellWrappers,
        // The edits go on after the sheet and the window have gone: the store, which lives as long as the app,
        // holds them.
        .applyEdits = [&store](const Profile& profile,
                               bool running) { RuntimeManager::applyEdits(profile, running, &store, {}, store); },
    };
    return std::make_unique<RootView>(std::move(services), std::move(parts));
}

} // namespace quorvel
