/*
 * Restores a profile's folders from the backups a replacement left, working only from the
 * operation record and what is on disk. One identity check decides both passes: the first clears
 * the places, the second moves the backups in. A folder already back in place fails that check, so
 * running the undo again after a partial failure skips it.
 */
#include "profiles/data/replacement_undo.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/item_identity.h"
#include "profiles/app_paths.h"
#include "profiles/failure_text.h"

#include <QDateTime>

namespace quorvel {

using namespace Qt::StringLiterals;

bool movedAside(const OperationRecord& record, const OperationRecord::Folder& folder) {
    // Without a recorded identity nothing stood here before, so there is no backup to find;
    // comparing identities keeps another item under the backup name from being taken for it.
    return folder.identity && itemIdentity(folder.path + record.backupSuffix) == folder.identity;
}

std::optional<QString> putReplacedFoldersBack(const OperationRecord& record, QStringList& kept) {
    for (const OperationRecord::Folder& folder : record.folders) {
        // A recorded folder whose backup is gone may itself be standing in its place, so it is
        // left alone.
        const bool inTheWay = folder.identity ? movedAside(record, folder) : true;
        if (!inTheWay || !files::exists(folder.path, files::Links::DoNotFollow))
            continue;
        try {
            kept.append(files::setAside(folder.path, u"interrupted"_s, QDateTime::currentDateTime()));
        } catch (const Error& error) {
            return failureText(error);
        }
    }
    for (const OperationRecord::Folder& folder : record.folders) {
        if (!movedAside(record, folder))
            continue;
        try {
            files::moveItem(folder.path + record.backupSuffix, folder.path);
        } catch (const Error& error) {
            return failureText(error);
        }
    }
    return std::nullopt;
}

QString keptAsideSentence(const QStringList& kept) {
    if (kept.isEmpty())
        return {};
    QStringList places;
    for (const QString& path : kept)
        places.append(u"“"_s + paths::homeRelative(path) + u"”"_s);
    return u" What was in its folders then is kept in "_s + places.join(u" and "_s) + u'.';
}

} // namespace quorvel
