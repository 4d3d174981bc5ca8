/*
 * Wires the update manager's two relaunch signals; the delegate is the context of both, so the
 * connections end when it is destroyed.
 */
#include "app/startup/update_relaunch.h"

#include "app/startup/app_delegate.h"
#include "services/updates/update_manager.h"
#include "ui/dialogs/open_sheets.h"

namespace quorvel {

void connectUpdateRelaunch(UpdateManager& updates, AppDelegate& delegate) {
    QObject::connect(&updates, &UpdateManager::relaunchPending, &delegate, &endOpenSheets);
    QObject::connect(&updates, &UpdateManager::relaunchDue, &delegate, &AppDelegate::requestQuit);
}

} // namespace quorvel
