/*
 * Sweeps staging folders out of the launchers folder, then checks each profile's launchers and
 * menu entry against its current name and rewrites those that differ. The sweep takes whatever
 * staging folder it meets, so no launcher write may be under way meanwhile.
 */
#include "runtime/app_copy/launcher_repair.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/menu_entries.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/app_copy/runtime_manager.h"

#include <QDir>

namespace quorvel {

void repairLaunchers(const QList<Profile>& profiles) {
    const QString folder = paths::launchersURL();
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (isLauncherStagingName(name))
            files::tryRemoveItem(folder + u'/' + name);
    }

    for (const Profile& profile : profiles) {
        const QStringList launchers = findLaunchers(profile);
        // A profile without a launcher is passed over, even where its menu entry remains, so the
        // repair makes none for it.
        if (launchers.isEmpty())
            continue;
        const std::optional<menu::Entry> entry = menu::readEntry(launcherEntryId(profile));
        // A rename whose launcher write never began leaves one launcher and its entry, both of the former name.
        if (launchers.size() == 1 && launchers.first() == launcherPath(profile) && entry &&
            entry->bundle == launchers.first() && entry->name == RuntimeManager::appName(profile))
            continue;
        try {
            // A failure stays with its own profile, and the loop goes on.
            createLauncher(profile);
        } catch (const Error&) {
        }
    }
}

} // namespace quorvel
