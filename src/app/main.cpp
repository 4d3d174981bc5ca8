#include "app/hotkeys/hot_keys.h"
#include "app/shell/single_instance.h"
#include "platform/error.h"
#include "platform/system_beep.h"
#include "profiles/app_settings.h"
#include "profiles/hooks.h"
#include "profiles/profile_store.h"
#include "profiles/sync/cloud_sync.h"
#include "runtime/shell/shell_wrappers.h"

#include <QApplication>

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
    quorvel::Hooks::shared().setHotKeysEnabled.install([](bool on) { quorvel::HotKeys::shared().setEnabled(on); });
    quorvel::ProfileStore::shared();
    quorvel::AppSettings::shared();
    quorvel::CloudSync::shared().start();
    return QApplication::exec();
}
