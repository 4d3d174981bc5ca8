#include "platform/system_beep.h"
#include "profiles/app_settings.h"
#include "profiles/profile_store.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setQuitOnLastWindowClosed(false);
    quorvel::setSystemBeepHandler([] { QApplication::beep(); });
    quorvel::ProfileStore::shared();
    quorvel::AppSettings::shared();
    return QApplication::exec();
}
