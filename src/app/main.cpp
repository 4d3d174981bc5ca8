#include "app/hotkeys/hot_keys.h"
#include "app/keep_awake/keep_awake.h"
#include "app/menu_bar/account_info_emails.h"
#include "app/shell/app_shell.h"
#include "app/shell/dialog_prompter.h"
#include "app/shell/engine_runner.h"
#include "app/shell/keep_awake_control.h"
#include "app/shell/window_router.h"
#include "app/updates/update_manager.h"
#include "platform/prompter_hook.h"
#include "profiles/account/account_info.h"
#include "runtime/engine/engine.h"
#include "runtime/shell/terminal_launcher.h"
#include "app/shell/single_instance.h"
#include "platform/error.h"
#include "platform/system_beep.h"
#include "profiles/app_settings.h"
#include "profiles/hooks.h"
#include "profiles/profile_store.h"
#include "profiles/sync/cloud_sync.h"
#include "runtime/engine/engine.h"
#include "runtime/shell/shell_wrappers.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

// A later start hands its links to the running instance and ends with whether they arrived.
int handOver(quorvel::SingleInstance& instance, const QStringList& links) {
    QObject::connect(&instance, &quorvel::SingleInstance::handedOver, qApp,
                     [](bool delivered) { QCoreApplication::exit(delivered ? 0 : 1); });
    instance.handOver(links);
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The arguments are the links the desktop hands the app (its own scheme and sign-in links), never options.
    const QStringList links = QApplication::arguments().mid(1);

    quorvel::SingleInstance instance(quorvel::SingleInstance::defaultSocketPath());
    try {
        if (!instance.claim())
            return handOver(instance, links);
    } catch (const quorvel::Error& error) {
        // Without the socket the app still runs; later starts then run beside it.
        std::fprintf(stderr, "Quorvel: %s\n", qPrintable(error.message()));
    }

    quorvel::setSystemBeepHandler([] { QApplication::beep(); });
    quorvel::Hooks::shared().syncShellWrappers.install(&quorvel::syncShellWrappers);
    quorvel::HotKeys::openProfileAction() = [](const quorvel::Profile& profile) {
        quorvel::Engine::shared().open(profile);
    };
    quorvel::Hooks::shared().setHotKeysEnabled.install([](bool on) { quorvel::HotKeys::shared().setEnabled(on); });
    quorvel::DialogPrompter prompter;
    quorvel::PrompterHook::shared().install(&prompter);
    // Creating the engine loads the profiles and the settings.
    quorvel::Engine& engine = quorvel::Engine::shared();
    quorvel::EngineRunner runner(engine);
    quorvel::KeepAwakeAdapter keepAwake(quorvel::KeepAwake::shared());
    quorvel::AccountInfoEmails emails(quorvel::AccountInfo::shared());
    quorvel::WindowRouter router;
    quorvel::AppShell shell({quorvel::ProfileStore::shared(), runner, keepAwake, emails,
                             [](const quorvel::Profile& profile) { quorvel::openClaudeCodeInTerminal(profile); },
                             [] { QCoreApplication::quit(); }},
                            router);

    // Links of later starts, and this start's own, reach the engine one by one in their order.
    QObject::connect(&instance, &quorvel::SingleInstance::argumentsReceived, &engine,
                     [&engine](const QStringList& urls) {
                         for (const QString& url : urls)
                             engine.handleURL(url);
                     });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &engine, [&engine] {
        if (quorvel::AppSettings::shared().quitProfilesWithApp())
            engine.quitAll();
    });

    QTimer::singleShot(0, &engine, [&engine, &shell, links] {
        quorvel::AppSettings::shared().applyActivationPolicy();
        engine.start();
        quorvel::CloudSync::shared().start();
        quorvel::HotKeys::shared().setEnabled(quorvel::AppSettings::shared().profileShortcuts());
        quorvel::UpdateManager::shared();
        quorvel::syncShellWrappers(quorvel::ProfileStore::shared().profiles());
        shell.start();
        for (const QString& url : links)
            engine.handleURL(url);
    });
    const int status = QApplication::exec();
    quorvel::PrompterHook::shared().install(nullptr);
    return status;
}
