/*
 * Works out which folders of a profile may go to the Trash, without moving anything. trashTargets
 * resolves each stored path, tests it against the profiles folder and asks profileWithin whether
 * another profile keeps data there.
 */
#include "windows/main/removal/removal_folders.h"

#include "platform/file_ops.h"
#include "profiles/profile.h"

#include <QFileInfo>

namespace quorvel::removal {
namespace {

bool sameOrInside(const QString& path, const QString& folder) {
    return files::folderKey(path) == files::folderKey(folder) || files::liesInside(path, folder);
}

} // namespace

bool isAppOwned(const QString& path, const QString& profilesRoot) {
    return files::liesInside(path, profilesRoot);
}

std::optional<Profile> profileWithin(const QString& folder, const QList<Profile>& profiles, const QUuid& excluding) {
    for (const Profile& other : profiles) {
        if (other.id == excluding)
            continue;
        // A folder of the other profile that merely contains this one does not count.
        if (sameOrInside(other.desktopDir, folder) || sameOrInside(other.codeDir, folder))
            return other;
    }
    return std::nullopt;
}

QList<TrashTarget> trashTargets(const Profile& profile, const QList<Profile>& profiles, const QString& profilesRoot) {
    QList<TrashTarget> targets;
    for (const QString& stored : {profile.desktopDir, profile.codeDir}) {
        const QString path = files::normalizePath(stored);
        if (!isAppOwned(path, profilesRoot))
            continue;
        TrashTarget target{path, QFileInfo(stored).fileName(), std::nullopt};
        // A kept folder still joins the list, so that ProfileRemoval::trashData can tell the user
        // why it stayed.
        if (const std::optional<Profile> other = profileWithin(path, profiles, profile.id))
            target.keptFor = other->name;
        targets.append(target);
    }

    // For root/Work/Desktop and root/Work/Code both parents are root/Work, which becomes the third
    // target. Folders directly below root have root itself as parent, which isAppOwned turns down.
    const QString desktopParent = QFileInfo(files::normalizePath(profile.desktopDir)).path();
    const QString codeParent = QFileInfo(files::normalizePath(profile.codeDir)).path();
    if (files::folderKey(desktopParent) == files::folderKey(codeParent) && isAppOwned(desktopParent, profilesRoot) &&
        !profileWithin(desktopParent, profiles, profile.id))
        targets.append(TrashTarget{desktopParent, QFileInfo(desktopParent).fileName(), std::nullopt});
    return targets;
}

} // namespace quorvel::removal
