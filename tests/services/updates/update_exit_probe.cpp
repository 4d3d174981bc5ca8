// Run from inside an app bundle whose information property list configures updates: checks once through the app's
// own update manager, then quits the way the app does. What it writes as it ends is what the app would write.
#include "services/updates/update_manager.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    quorvel::UpdateManager& updates = quorvel::UpdateManager::shared();
    QObject::connect(&updates, &quorvel::UpdateManager::checkResultChanged, &app, [&updates] {
        if (updates.checkResult().isEmpty())
            return;
        std::printf("%s\n", qPrintable(updates.checkResult()));
        QCoreApplication::quit();
    });
    updates.checkNow();
    return QCoreApplication::exec();
}
