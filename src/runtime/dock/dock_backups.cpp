#include "runtime/dock/dock_backups.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/preferences_domain.h"
#include "platform/property_list.h"
#include "profiles/app_paths.h"
#include "runtime/dock/dock_list.h"
#include "runtime/dock/dock_restart.h"
#include "runtime/dock/dock_tiles.h"

#include <QDir>

#include <algorithm>

namespace quorvel {
namespace {

constexpr qsizetype keptBackups = 10;

QString backupPrefix() {
    return QStringLiteral("persistent-apps-");
}

// Backup names in age order; an unreadable folder has none.
QStringList backupNames() {
    QStringList names =
        QDir(dockBackupsURL()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& name) { return !name.startsWith(backupPrefix()); }),
                names.end());
    names.sort(Qt::CaseSensitive);
    return names;
}

// The first backup of a second takes the plain name. Later ones add "_002", "_003", ...: "_" sorts after the "."
// of the plain name and before nothing of a later second, so name order stays age order. The number follows the
// highest one of that second, not the first free one: pruning may have removed the older names of a crowded second,
// and a backup taking one of them would sort before those it is newer than.
QString freeBackupPath(const QDateTime& now) {
    const QString stem = backupPrefix() + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString extension = QStringLiteral(".plist");
    int highest = 0;
    for (const QString& name : backupNames()) {
        if (name == stem + extension) {
            highest = std::max(highest, 1);
        } else if (name.startsWith(stem + u'_') && name.endsWith(extension)) {
            bool isNumber = false;
            const int sequence =
                name.mid(stem.size() + 1, name.size() - stem.size() - 1 - extension.size()).toInt(&isNumber);
            if (isNumber)
                highest = std::max(highest, sequence);
        }
    }
    const QString name = highest == 0
                             ? stem + extension
                             : stem + u'_' + QStringLiteral("%1").arg(highest + 1, 3, 10, QLatin1Char('0')) + extension;
    return dockBackupsURL() + u'/' + name;
}

} // namespace

QString dockBackupsURL() {
    return paths::appDataURL() + QStringLiteral("/DockBackups");
}

void backupDockApps(const QVariantList& apps, const QDateTime& now) {
    if (apps.isEmpty())
        return;
    files::tryCreateFolders(dockBackupsURL());
    try {
        plist::writeFile(freeBackupPath(now), apps, plist::Format::Xml);
    } catch (const Error&) {
    }

    const QStringList names = backupNames();
    for (qsizetype i = 0; i < names.size() - keptBackups; ++i) {
        files::tryRemoveItem(dockBackupsURL() + u'/' + names.at(i));
    }
}

bool hasDockBackup() {
    return !backupNames().isEmpty();
}

bool restoreLatestDockBackup() {
    const QStringList names = backupNames();
    if (names.isEmpty())
        return false;
    const auto content = plist::readFile(dockBackupsURL() + u'/' + names.last());
    const auto apps = content ? asDockList(*content) : std::nullopt;
    if (!apps || apps->isEmpty())
        return false;

    PreferencesDomain dock(QString::fromLatin1(dockDomainName));
    try {
        dock.setValue(QString::fromLatin1(dockAppsKey), *apps);
    } catch (const Error&) {
        return false;
    }
    restartDock();
    return true;
}

} // namespace quorvel
