#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

// Copies of the Dock's list, taken before every change, in the folder "DockBackups" of the app's data folder. One
// XML property list per backup, named "persistent-apps-<yyyyMMdd-HHmmss>.plist" in local time, so that name order
// is age order; the ten newest stay. Files of other names in the folder are left alone.
namespace quorvel {

QString dockBackupsURL();

// Writes the list as a new backup and prunes the oldest. An empty list is not backed up; file errors are ignored.
// A second backup within the same second gets a name that sorts after the first, so neither is lost.
void backupDockApps(const QVariantList& apps, const QDateTime& now = QDateTime::currentDateTime());

bool hasDockBackup();

// Puts the newest backup back as the Dock's list and restarts the Dock. False when there is no backup, or the
// newest one cannot be read or holds no tiles; older backups are not tried.
bool restoreLatestDockBackup();

} // namespace quorvel
