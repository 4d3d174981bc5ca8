#include "app/shell/app_shell.h"
#include "app/shell/window_router.h"
#include "app/startup/app_delegate.h"
#include "app/startup/quit_wait.h"
#include "app/startup/update_notices.h"
#include "app/startup/update_relaunch.h"
#include "app/wiring/app_windows.h"
#include "app/wiring/main_window_content.h"
#include "platform/background.h"
#include "platform/desktop_services.h"
#include "platform/error.h"
#include "platform/prompter_hook.h"
#include "platform/quit_signals.h"
#include "platform/session_bus.h"
#include "platform/system_beep.h"
#include "profiles/account/account_info.h"
#include "profiles/app_settings.h"
#include "profiles/app_paths.h"
#include "profiles/data/copy_progress.h"
#include "profiles/data/background_recovery.h"
#include "profiles/hooks.h"
#include "profiles/private_folders.h"
#include "profiles/profile_store.h"
#include "profiles/sync/cloud_sync.h"
#include "runtime/app_copy/launcher_repair.h"
#include "runtime/app_copy/orphaned_items.h"
#include "runtime/dock/dock_restart.h"
#include "runtime/engine/engine.h"
#include "runtime/links/app_links.h"
#include "runtime/shell/shell_wrappers.h"
#include "runtime/shell/terminal_launcher.h"
#include "services/hotkeys/hot_keys.h"
#include "services/keep_awake/keep_awake.h"
#include "services/profile_services/account_info_emails.h"
#include "services/profile_services/engine_runner.h"
#include "services/profile_services/keep_awake_control.h"
#include "services/single_instance/single_instance.h"
#include "services/updates/update_manager.h"
#include "ui/dialogs/dialog_prompter.h"
#include "windows/main/import/folder_panel.h"
#include "windows/main/pending_notices.h"
#include "windows/setup/setup_panels.h"

#include <QApplication>
#include <QEventLoop>
#include <QThreadPool>

#include <csignal>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

using namespace quorvel;

// A later start hands its links to the running instance and ends with whether they arrived. When that instance is
// quitting, the start waits for it to end and then runs as the app in its place: no status then.
std::optional<int> handOver(SingleInstance& instance, const QStringList& links) {
    using End = SingleInstance::HandOverEnd;
    End end = End::unanswered;
    QEventLoop wait;
    QObject::connect(&instance, &SingleInstance::handOverEnded, &wait, [&](End how) {
        end = how;
        wait.quit();
    });
    QObject::connect(&instance, &SingleInstance::waitingForRunningInstance, &wait, [] {
        std::fprintf(stderr, "Quorvel: the running Quorvel is starting or quitting; this start waits for it.\n");
    });
    instance.handOver(links);
    wait.exec();
    if (end == End::unanswered)
        std::fprintf(stderr, "Quorvel: the running Quorvel did not answer.\n");
    if (end == End::stillQuitting)
        std::fprintf(stderr,
                     "Quorvel: the running Quorvel was still quitting after %d minutes; start Quorvel again "
                     "once it has ended.\n",
                     SingleInstance::defaultQuitWaitMs / 60000);
    if (end == End::tookOver)
        return std::nullopt;
    return end == End::delivered ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    // Past a file-size limit a write then fails with "File too large", which the app reports, instead of the signal
    // ending the app in the middle of what it was writing.
    std::signal(SIGXFSZ, SIG_IGN);
    // Before anything asks for the session bus: without one to reach, libdbus would start a bus that outlives the app,
    // and a bus that does not answer would hold up the start.
    disableUnreachableSessionBus(std::chrono::seconds(2));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    // Closing the last window leaves the app in the menu bar; only an explicit quit ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    // The arguments are the links the desktop hands the app (its own scheme and sign-in links), never options.
    const QStringList links = QApplication::arguments().mid(1);

    SingleInstance instance(SingleInstance::defaultSocketPath(), SingleInstance::defaultLockPath());
    // Only the running instance may undo data operations that were cut off: another may have one under way.
    bool runningInstance = false;
    try {
        if (!instance.claim()) {
            if (const std::optional<int> status = handOver(instance, links))
                return *status;
            // The instance that was quitting has ended, and this start holds the lock.
            instance.claim();
        }
        runningInstance = true;
    } catch (const Error& error) {
        // Without the socket the app still runs; later starts then run beside it.
        std::fprintf(stderr, "Quorvel: %s\n", qPrintable(error.message()));
    }
    // SIGTERM, SIGINT and SIGHUP end the app the way its Quit does: a copy of profile data is waited for, and profiles
    // are quit with it when the user asked for that.
    QuitSignals quitSignals;

    setSystemBeepHandler([] { QApplication::beep(); });
    Hooks::shared().syncShellWrappers.install(&syncShellWrappers);
    HotKeys::openProfileAction() = [](const Profile& profile) { Engine::shared().open(profile); };
    Hooks::shared().setHotKeysEnabled.install([](bool on) { HotKeys::shared().setEnabled(on); });
    DialogPrompter prompter;
    PrompterHook::shared().install(&prompter);
    // Creating the engine loads the profiles and the settings.
    Engine& engine = Engine::shared();
    // Before anything can post: the notices an earlier session never showed, and what became of the profiles file.
    PendingNotices& pendingNotices = appPendingNotices();
    EngineRunner runner(engine);
    KeepAwakeAdapter keepAwake(KeepAwake::shared());
    AccountInfoEmails emails(AccountInfo::shared());

    WindowRouter router;
    const std::unique_ptr<SetupPanels> setupPanels = createDialogPanels();

    std::unique_ptr<UpdateNotices> updateNotices;
    // Made after the delegate, whose quit its menu calls; the start-up task runs once both are there.
    AppShell* shell = nullptr;
    AppDelegate delegate({
        .startup =
            {
                .securePrivateFolders = &securePrivateFolders,
                .recoverDataOperations =
                    [runningInstance, &engine, &delegate, &shell,
                     &pendingNotices](std::function<void(const QString&)> done) {
                        // Without a tray the main window is opened once the folders it measures are put back.
                        auto over = [&engine, &shell, &pendingNotices, done](const QString& recovered) {
                            if (shell)
                                shell->openMainWithoutItem();
                            // Kept until the main window has shown it, behind any other notice of the start.
                            pendingNotices.add(recovered);
                            done(recovered);
                            engine.releaseOpens();
                        };
                        if (!runningInstance) {
                            over({});
                            return;
                        }
                        engine.holdOpens();
                        recoverDataOperationsInBackground(ProfileStore::shared(), paths::operationsURL(), &delegate,
                                                          over);
                    },
                .applyActivationPolicy = [] { AppSettings::shared().applyActivationPolicy(); },
                .repairLaunchers =
                    [] {
                        const ProfileStore& store = ProfileStore::shared();
                        // Only a list read from the file proves a profile gone: not one that could not be read,
                        // nor a missing file.
                        if (store.readAtLoad())
                            runInBackground(
                                qApp, [profiles = store.profiles()] { removeItemsOfNoProfile(profiles); }, [] {});
                        repairLaunchers(store.profiles());
                    },
                .startEngine = [&engine] { engine.start(); },
                .startSync = [] { CloudSync::shared().start(); },
                .applyHotKeys = [] { HotKeys::shared().setEnabled(AppSettings::shared().profileShortcuts()); },
                .createUpdateManager =
                    [&delegate, &updateNotices, &engine, &router] {
                        connectUpdateRelaunch(UpdateManager::shared(), delegate);
                        updateNotices = std::make_unique<UpdateNotices>(
                            UpdateManager::shared(),
                            UpdateNotices::Services{
                                .mainWindowOpen =
                                    [&router] {
                                        const QWidget* main = router.window(QStringLiteral("main"));
                                        return main && main->isVisible();
                                    },
                                .setNotice = [&engine](const QString& text) { engine.setNotice(text); },
                            });
                    },
                .syncShellWrappers = [] { syncShellWrappers(ProfileStore::shared().profiles()); },
            },
        .desktopEntries =
            {
                .claimAppLinks = &claimAppLinks,
                .renewLoginItem = [] { AppSettings::shared().renewLoginItem(); },
            },
        .handleURL = [&engine](const QString& url) { engine.handleURL(url); },
        .reopen = [&router] { router.openMain(); },
        .quitProfilesWithApp = [] { return AppSettings::shared().quitProfilesWithApp(); },
        .quitAllProfiles = [&engine] { engine.quitAll(); },
        .copyRunning = [] { return CopyProgress::shared().isCopying(); },
        .stopTakingHandOvers = [&instance] { instance.stopTakingHandOvers(); },
        .announce =
            [&engine, &router](const QString& message) {
                engine.setNotice(message);
                // The main window shows the notice and how far the copy has got.
                router.openMain();
            },
        .terminate = [] { QCoreApplication::quit(); },
    });
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &delegate, &AppDelegate::requestQuit);
    const AppWindowServices windows{
        .engine = engine,
        .runner = runner,
        .keepAwake = keepAwake,
        .emails = emails,
        .desktop = DesktopServices::shared(),
        .restartDock = &restartDock,
        .openInTerminal = [&engine](const Profile& profile) { engine.openInTerminal(profile); },
        .quitApp = [&delegate] { delegate.requestQuit(); },
        .setupPanels = *setupPanels,
        .chooseFolder = folderPanel(nullptr),
    };
    // A Terminal click may wait for the user's login shell: meanwhile the pointer shows that the app is at work.
    QObject::connect(&engine, &Engine::terminalsOpeningChanged, &app, [&engine, busy = false]() mutable {
        const bool opening = !engine.terminalsOpening().isEmpty();
        if (opening == std::exchange(busy, opening))
            return;
        if (opening)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    registerAppWindows(router, windows);
    AppShell appShell(appShellServices(windows), router);
    shell = &appShell;
    appShell.showItem();
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &delegate, &AppDelegate::handOver);
    // Before the delegate's handler: from now on a start waits for this process to end rather than hand its links
    // to an app whose loop has ended.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::stopTakingHandOvers);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    delegate.applicationDidFinishLaunching();
    if (!links.isEmpty())
        delegate.openURLs(links);

    // Only once the start-up task has had its turn of the loop: a start that hands over meanwhile waits for this
    // rather than for an answer that a slow start of this process would delay past its patience. An alert the
    // start-up shows (the first open's explanation) waits for the user in a loop of its own, which answers them.
    bool takingHandOvers = false;
    const auto takeHandOvers = [&instance, &takingHandOvers] {
        if (std::exchange(takingHandOvers, true))
            return;
        try {
            instance.startTakingHandOvers();
        } catch (const Error& error) {
            std::fprintf(stderr, "Quorvel: %s\n", qPrintable(error.message()));
        }
    };
    QObject::connect(&delegate, &AppDelegate::readyForHandOvers, &instance, takeHandOvers);
    PrompterHook::shared().setBeforeAsking(takeHandOvers);
    const int status = QApplication::exec();
    PrompterHook::shared().install(nullptr);
    PrompterHook::shared().setBeforeAsking({});
    // The lock goes with the instance, and a later start becomes the app as soon as it is free: work still running in
    // the background (a copy of Claude being built) must end first, or two processes would build the same copy.
    // Reads and work a later start takes up again run on abandonablePool(), which nothing waits for: what has not
    // started yet is dropped, and what runs ends with the process.
    abandonablePool().clear();
    waitForWorkThatKeepsDataWhole(*QThreadPool::globalInstance());
    return status;
}
