#include "app/hotkeys/hot_keys.h"
#include "platform/system_beep.h"
#include "profiles/app_settings.h"
#include "profiles/hooks.h"
#include "profiles/profile_store.h"
#include "profiles/sync/cloud_sync.h"
#include "runtime/engine/engine.h"
#include "runtime/shell/shell_wrappers.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setQuitOnLastWindowClosed(false);
    quorvel::setSystemBeepHandler([] { QApplication::beep(); });
    quorvel::Hooks::shared().syncShellWrappers.install(&quorvel::syncShellWrappers);
    quorvel::HotKeys::openProfileAction() = [](const quorvel::Profile& profile) {
        quorvel::Engine::shared().open(profile);
    };
    quorvel::Hooks::shared().setHotKeysEnabled.install([](bool on) { quorvel::HotKeys::shared().setEnabled(on); });
    quorvel::ProfileStore::shared();
    quorvel::AppSettings::shared();
    quorvel::CloudSync::shared().start();
    return QApplication::exec();
}
