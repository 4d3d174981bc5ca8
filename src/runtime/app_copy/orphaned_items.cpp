/*
 * Collects the short ids of the given profiles, then walks the copies, the launchers and the menu
 * entries, removing what carries a short id outside that set. Each walk draws the id from a
 * different place: folder name and bundle identifier, property list key, or entry file name. The
 * list must be complete, since an empty one makes every item with a valid short id an orphan.
 */
#include "runtime/app_copy/orphaned_items.h"

#include "platform/data_copy.h"
#include "platform/file_ops.h"
#include "platform/menu_entries.h"
#include "platform/property_list.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/app_copy/runtime_manager.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

const QString launcherEntryPrefix = u"quorvel-launcher-"_s;

bool isShortId(const QString& text) {
    static const QRegularExpression pattern(u"^[0-9a-f]{8}$"_s);
    return pattern.match(text).hasMatch();
}

// The string a property list holds under the key; empty when it has none.
QString plistString(const QString& bundle, const QString& key) {
    // A missing file, a missing key and a value of another type all give the empty string, which
    // fails isShortId, so a launcher that can't be identified is kept.
    const std::optional<QVariantMap> info = plist::readDictionary(bundle + u"/Contents/Info.plist"_s);
    const QVariant value = info ? info->value(key) : QVariant();
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QStringList entriesOf(const QString& folder, QDir::Filters filters) {
    return QDir(folder).entryList(filters | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

void removeItemsOfNoProfile(const QList<Profile>& profiles) {
    QSet<QString> listed;
    for (const Profile& profile : profiles)
        listed.insert(paths::shortId(profile.id));
    // The form is tested before the set, so a name that is no short id is never taken for an
    // orphan.
    const auto orphaned = [&listed](const QString& id) { return isShortId(id) && !listed.contains(id); };

    const QString copies = paths::runtimesURL();
    for (const QString& name : entriesOf(copies, QDir::Dirs | QDir::NoSymLinks)) {
        const QString folder = copies + u'/' + name;
        if (!orphaned(name))
            continue;
        // A folder without a copy holds only what a job left of one (the badge an icon job made, say).
        const QString copy = folder + u"/Claude.app"_s;
        // Links are not followed, so a dangling link at this path still counts as a copy and the
        // folder is not mistaken for one without any.
        if (!files::exists(copy, files::Links::DoNotFollow) ||
            plistString(copy, u"CFBundleIdentifier"_s) ==
                QLatin1String(RuntimeManager::copyBundleIdentifierPrefix) + name)
            files::tryRemoveDataCopy(folder);
    }

    const QString launchers = paths::launchersURL();
    for (const QString& name : entriesOf(launchers, QDir::Dirs | QDir::NoSymLinks)) {
        const QString bundle = launchers + u'/' + name;
        if (name.endsWith(u".app"_s) && orphaned(plistString(bundle, u"QuorvelProfile"_s)))
            files::tryRemoveDataCopy(bundle);
    }

    for (const QString& name : entriesOf(menu::applicationsFolder(), QDir::Files)) {
        if (!name.startsWith(launcherEntryPrefix) || !name.endsWith(u".desktop"_s))
            continue;
        // "quorvel-launcher-0a1b2c3d.desktop" loses its last 8 characters to give the entry id,
        // and skipping the 17 of the prefix leaves "0a1b2c3d".
        const QString id = name.chopped(int(qstrlen(".desktop")));
        if (orphaned(id.mid(launcherEntryPrefix.size())))
            menu::removeEntry(id);
    }
}

} // namespace quorvel
