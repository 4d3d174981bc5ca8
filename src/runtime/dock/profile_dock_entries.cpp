#include "runtime/dock/profile_dock_entries.h"

#include "profiles/profile.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/dock/dock_pinning.h"

namespace quorvel {

QStringList dockEntries(const Profile& profile) {
    QStringList entries;
    const QString copy = RuntimeManager::copyAppPath(profile);
    if (isPinnedInDock(copy))
        entries.append(copy);
    if (hasLauncher(profile)) {
        const QString launcher = launcherPath(profile);
        if (isPinnedInDock(launcher))
            entries.append(launcher);
    }
    return entries;
}

} // namespace quorvel
