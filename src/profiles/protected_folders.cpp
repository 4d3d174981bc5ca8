/*
 * Compares a folder, through its files::folderKey, with the disk's top folder, the home folder and
 * the app's own data, and returns the text of the first match.
 */
#include "profiles/protected_folders.h"

#include "platform/file_ops.h"
#include "profiles/app_paths.h"

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

bool sameOrHolds(const QString& folder, const QString& inner) {
    return files::folderKey(folder) == files::folderKey(inner) || files::liesInside(inner, folder);
}

} // namespace

std::optional<QString> protectedFolderReason(const QString& folder, const QString& profilesRoot) {
    const QString never = u" Quorvel never deletes it or uses it as a profile's folder."_s;
    if (files::folderKey(folder) == u"/"_s)
        return u"This is the top folder of the whole disk."_s + never;
    if (files::folderKey(folder) == files::folderKey(paths::homeURL()))
        return u"This is your home folder."_s + never;
    // Runs after both exact matches, so the disk's top folder, which holds the home folder too, is
    // reported under its own, more precise text.
    if (files::liesInside(paths::homeURL(), folder))
        return u"This folder holds your home folder."_s + never;
    if (sameOrHolds(folder, paths::appDataURL()) || sameOrHolds(folder, profilesRoot))
        return u"This folder holds Quorvel's own data and profiles."_s + never;
    return std::nullopt;
}

} // namespace quorvel
