#include "runtime/app_copy/launcher_repair.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/menu_entries.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "runtime/app_copy/launcher_app.h"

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
        if (launchers.isEmpty())
            continue;
        const std::optional<menu::Entry> entry = menu::readEntry(launcherEntryId(profile));
        if (launchers.size() == 1 && entry && entry->bundle == launchers.first())
            continue;
        try {
            createLauncher(profile);
        } catch (const Error&) {
        }
    }
}

} // namespace quorvel
