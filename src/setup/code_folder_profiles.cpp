/*
 * Filters profiles by comparing keys of their code folders instead of the paths as written.
 */
#include "setup/code_folder_profiles.h"

#include "platform/file_ops.h"

namespace quorvel {

QList<Profile> profilesWithOtherCodeFolder(const QList<Profile>& profiles, const Profile& own) {
    // Computed once, since each profile in the loop is compared with it.
    const QString ownKey = files::folderKey(own.codeDir);
    QList<Profile> result;
    for (const Profile& profile : profiles)
        if (files::folderKey(profile.codeDir) != ownKey)
            result.append(profile);
    return result;
}

} // namespace quorvel
