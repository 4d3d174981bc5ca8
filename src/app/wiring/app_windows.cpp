/*
 * Supplies the router with builders for its three windows and binds them to the shared objects and
 * the given services. Nothing is built at registration: the router calls a builder when a window
 * is opened, so each opening gets fresh content. The builders keep copies of the services struct,
 * whose reference members still point at the original objects, so those have to outlive the
 * router.
 */
#include "app/wiring/app_windows.h"

#include "app/shell/window_router.h"
#include "app/wiring/main_window_content.h"
#include "platform/clock.h"
#include "platform/desktop_services.h"
#include "platform/prompter_hook.h"
#include "profiles/app_paths.h"
#include "profiles/app_settings.h"
#include "profiles/profile_store.h"
#include "profiles/sync/cloud_sync.h"
#include "runtime/claude/compat.h"
#include "runtime/dock/dock_backups.h"
#include "runtime/engine/engine.h"
#include "services/updates/update_manager.h"
#include "windows/main/root_view.h"
#include "windows/settings/settings_view.h"
#include "windows/setup/setup_window.h"

#include <QPointer>

namespace quorvel {

std::unique_ptr<QWidget> createSettingsWindowContent(const AppWindowServices& services) {
    // The lambdas below capture the objects behind these references, not the services struct, so
    // the view may outlive the struct but not the engine or the desktop.
    Engine& engine = services.engine;
    DesktopServices& desktop = services.desktop;
    auto view = std::make_unique<SettingsView>(SettingsServices{
        .settings = AppSettings::shared(),
        .cloud = CloudSync::shared(),
        .updates = UpdateManager::shared(),
        .clock = Clock::system(),
        .setRouteSignInLinks = [&engine](bool on) { engine.setRouteSignInLinks(on); },
        .hasDockBackup = &hasDockBackup,
        .restoreLatestDockBackup = [] { restoreLatestDockBackup(); },
        .restartDock = services.restartDock,
        .installedVersion = &Compat::installedVersion,
        .installedDisplay = &Compat::installedDisplay,
        .openURL = [&desktop](const QUrl& url) { desktop.openUrl(url); },
        .binFolder = paths::binURL(),
        .homeFolder = paths::homeURL(),
    });
    // The raw pointer serves as receiver, while ownership leaves with the return. The connections
    // end with the view, so reopening settings does not pile up refreshes.
    SettingsView* shown = view.get();
    // The list deduces a single type, so a signal with other parameters cannot simply be added to
    // it and needs its own connect.
    for (auto changed : {&Engine::runningChanged, &Engine::pendingChanged, &Engine::activeIDChanged,
                         &Engine::noticeChanged, &Engine::outdatedChanged})
        QObject::connect(&engine, changed, shown, &SettingsView::refresh);
    return view;
}

void registerAppWindows(WindowRouter& router, const AppWindowServices& services) {
    // Capturing the router by reference holds because the router itself stores this function. The
    // empty parts make createMainWindowContent() fill in its defaults.
    router.setMainContent(
        [services, &router]() -> std::unique_ptr<QWidget> { return createMainWindowContent(services, router, {}); });
    // Bundled once and copied into the lambda, so all setup windows work on the same store,
    // prompter and panels.
    const SetupServices setup{ProfileStore::shared(), PrompterHook::shared(), services.setupPanels, services.desktop};
    router.setSetupContent(
        [setup](std::optional<QUuid> profile) { return std::make_unique<SetupWindow>(profile, setup); });
    router.setSettingsContent([services] { return createSettingsWindowContent(services); });
    // The engine asks for the app to come forward where the user must see its notice, which the main window shows.
    QObject::connect(&services.engine, &Engine::appActivationRequested, &router, [&router] { router.openMain(); });
}

ShellServices appShellServices(const AppWindowServices& services) {
    // The values are matched by position, so their order has to follow that of ShellServices.
    return {ProfileStore::shared(), services.runner,         services.keepAwake,
            services.emails,        services.openInTerminal, services.quitApp};
}

} // namespace quorvel
