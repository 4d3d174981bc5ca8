/*
 * Joins two lookups, the app copy's path and the launcher tiles, into one list that is empty when
 * neither finds a tile.
 */
#include "runtime/dock/profile_dock_entries.h"

#include "profiles/profile.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/dock/dock_pinning.h"

namespace quorvel {

QStringList dockEntries(const Profile& profile) {
    QStringList entries;
    const QString copy = RuntimeManager::copyAppPath(profile);
    if (isPinnedInDock(copy))
        entries.append(copy);
    entries.append(launcherTiles(profile));
    return entries;
}

} // namespace quorvel
