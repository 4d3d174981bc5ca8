#include "profiles/data/operation_recovery.h"

#include "platform/data_copy.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/held_file.h"
#include "platform/item_identity.h"
#include "platform/json.h"
#include "profiles/app_paths.h"
#include "profiles/data/operation_record.h"
#include "profiles/failure_text.h"
#include "profiles/profile_store.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using Kind = OperationRecord::Kind;

// What became of one record: what to tell the user, and whether the record is done with. An unfinished copy to
// remove is named apart, with what to tell once it has gone or could not be removed; the record waits for that.
struct Outcome {
    QString notice;
    bool done = true;
    QString removal;
    QString failedNotice;
};

std::function<void()>& removalHook() {
    static std::function<void()> hook;
    return hook;
}

QString quoted(const QString& text) {
    return u"“"_s + text + u"”"_s;
}

// Where the operation had got to does not matter to the user: nothing of it is kept either way.
QString nothingKept(const OperationRecord& record) {
    return (record.kind == Kind::duplicate ? u"Duplicating %1 did not finish, so nothing of it was kept."_s
                                           : u"Copying %1 did not finish, so nothing of it was kept."_s)
        .arg(quoted(record.sourceName));
}

QString replacing(const OperationRecord& record, const QString& profileName) {
    return u"Replacing the data of %1 with %2"_s.arg(quoted(profileName), quoted(record.sourceName));
}

bool sameOrInside(const QString& path, const QString& folder) {
    return files::folderKey(path) == files::folderKey(folder) || files::liesInside(path, folder);
}

// Whether a profile keeps data at the folder, inside it, or around it.
bool anyProfileAt(const ProfileStore& store, const QString& folder) {
    if (store.usesFolder(folder))
        return true;
    const QList<Profile> profiles = store.profiles();
    return std::any_of(profiles.cbegin(), profiles.cend(), [&folder](const Profile& profile) {
        return (!profile.desktopDir.isEmpty() && sameOrInside(folder, profile.desktopDir)) ||
               (!profile.codeDir.isEmpty() && sameOrInside(folder, profile.codeDir));
    });
}

// An import or duplicate copies into one fresh folder directly inside the profiles folder, and adds its profile
// once the copy is whole.
Outcome recoverCopy(const OperationRecord& record, ProfileStore& store) {
    if (store.profile(record.profile))
        return {};
    const QString folder = record.folders.constFirst().path;
    const QString root = store.profilesRoot();
    const QString name = QFileInfo(folder).fileName();
    const bool whereACopyGoes = folder == root + u'/' + name && !name.isEmpty() && name != u"."_s && name != u".."_s &&
                                files::liesInside(folder, root);
    if (!whereACopyGoes || anyProfileAt(store, folder)) {
        qWarning("A record names %s, which is not its operation's to remove", qUtf8Printable(folder));
        return {};
    }
    if (!files::exists(folder, files::Links::DoNotFollow))
        return {nothingKept(record)};
    if (!isRealFolder(folder))
        return {};
    const std::optional<ItemIdentity> noted = record.folders.constFirst().identity;
    if (!noted) {
        // Cut off between making the folder and noting it: nothing can have been copied into it yet, and an empty
        // folder is all that is removed.
        if (QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) &&
            QDir().rmdir(folder))
            return {nothingKept(record)};
        return {};
    }
    if (itemIdentity(folder) != noted)
        return {};
    return {nothingKept(record), false, folder,
            (record.kind == Kind::duplicate ? u"Duplicating %1 did not finish, and the unfinished copy in %2 could "
                                              u"not be removed."_s
                                            : u"Copying %1 did not finish, and the unfinished copy in %2 could not "
                                              u"be removed."_s)
                .arg(quoted(record.sourceName), quoted(paths::homeRelative(folder)))};
}

// Whether the folder was moved aside by the operation and is still where it was moved to.
bool movedAside(const OperationRecord& record, const OperationRecord::Folder& folder) {
    return folder.identity && itemIdentity(folder.path + record.backupSuffix) == folder.identity;
}

// What stood in a folder's place when a replacement was undone: the copy, perhaps cut short, and whatever the
// profile wrote into it since (through its shell command, before the app started again).
QString keepAside(const QString& path) {
    return files::setAside(path, u"interrupted"_s, QDateTime::currentDateTime());
}

// Moves what is in the profile's places aside, never removing it, and moves the folders set aside back: first what
// the copy made where nothing was before, then, folder by folder, what is there out and the data back. Gives what
// failed, which stops the rest; kept gets where each item moved aside now is.
std::optional<QString> putBack(const OperationRecord& record, QStringList& kept) {
    for (const OperationRecord::Folder& folder : record.folders) {
        const bool inTheWay = folder.identity ? movedAside(record, folder) : true;
        if (!inTheWay || !files::exists(folder.path, files::Links::DoNotFollow))
            continue;
        try {
            kept.append(keepAside(folder.path));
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

// A replacement moves the profile's folders aside to "<folder><suffix>", copies the new data in their place, then
// records the new source in the profile. Undoing it removes what the copy made and moves the folders back.
Outcome recoverReplacement(const OperationRecord& record, ProfileStore& store) {
    static const QRegularExpression suffixPattern(u"^\\.backup-[0-9]{8}-[0-9]{6}$"_s);
    const QString root = store.profilesRoot();
    const OperationRecord::Folder& desktop = record.folders.at(0);
    const OperationRecord::Folder& code = record.folders.at(1);
    const std::optional<Profile> profile = store.profile(record.profile);
    const bool valid = suffixPattern.match(record.backupSuffix).hasMatch() && files::liesInside(desktop.path, root) &&
                       files::liesInside(code.path, root) &&
                       files::folderKey(desktop.path) != files::folderKey(code.path) &&
                       (!profile || (profile->desktopDir == desktop.path && profile->codeDir == code.path));
    if (!valid) {
        qWarning("A record names folders that are not its operation's to change");
        return {};
    }
    const QString what = replacing(record, profile ? profile->name : record.profileName);
    // The last step, naming the new source in the profile, was taken: the replacement is done, whatever its record
    // says.
    if (profile && record.newSource && record.newSource != record.importedFrom &&
        profile->importedFrom == record.newSource)
        return {};

    if (!desktop.identity && !code.identity) {
        // Nothing was moved aside, so nothing proves what is in the folders now to be the copy's.
        return {what + u" did not finish. Its folders may hold part of the new data."_s};
    }
    if (!movedAside(record, desktop) && !movedAside(record, code)) {
        // Cut off before the first move, or undone already by a start that then ended: the folders are the
        // profile's own. A record whose folders are not the ones it noted changes nothing either.
        return {what + u" did not finish, so it keeps its previous data."_s};
    }
    QStringList kept;
    const std::optional<QString> failure = putBack(record, kept);
    QString keptText;
    if (!kept.isEmpty()) {
        QStringList places;
        for (const QString& path : kept)
            places.append(quoted(paths::homeRelative(path)));
        keptText = u" What was in its folders then is kept in "_s + places.join(u" and "_s) + u'.';
    }
    if (failure) {
        QStringList backups;
        for (const OperationRecord::Folder& folder : record.folders) {
            if (movedAside(record, folder))
                backups.append(quoted(paths::homeRelative(folder.path + record.backupSuffix)));
        }
        return {what + u" did not finish and could not be undone: "_s + *failure + u". Its previous data is in "_s +
                    backups.join(u" and "_s) + u'.' + keptText,
                false};
    }
    if (profile && profile->importedFrom != record.importedFrom) {
        Profile restored = *profile;
        restored.importedFrom = record.importedFrom;
        store.update(restored);
    }
    return {what + u" did not finish, so it keeps its previous data."_s + keptText};
}

Outcome recover(const OperationRecord& record, ProfileStore& store) {
    return record.kind == Kind::replace ? recoverReplacement(record, store) : recoverCopy(record, store);
}

} // namespace

QStringList recoverDataOperations(ProfileStore& store, const QString& folder) {
    DataRecovery recovery(store, folder);
    recovery.removeUnfinishedCopies();
    return recovery.notices();
}

DataRecovery::DataRecovery(ProfileStore& store, const QString& folder) {
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const bool partial = HeldFile::isPartial(name);
        if (!partial && !name.endsWith(u".json"_s))
            continue;
        std::optional<HeldFile> file = HeldFile::take(files::joinPath(folder, name));
        if (!file)
            continue;
        // A version of a record that was being written when its process ended; the record before it is whole.
        if (partial) {
            file->remove();
            continue;
        }
        std::optional<OperationRecord> record;
        if (const std::optional<QByteArray> text = file->read(maxOperationRecordBytes)) {
            try {
                record = operationRecordFromJson(*text);
            } catch (const json::DecodeError&) {
            }
        }
        if (!record) {
            try {
                files::setAsideUnreadable(file->path(), QDateTime::currentDateTime());
            } catch (const Error&) {
                file->remove();
            }
            m_notices.emplace_back(u"Quorvel found the record of a data copy that did not finish, but could not read "
                                   u"it, so nothing was undone. A folder in %1 that no profile uses may be left from "
                                   u"it."_s.arg(quoted(paths::homeRelative(store.profilesRoot()))));
            continue;
        }
        if (record->finished) {
            file->remove();
            continue;
        }
        const Outcome outcome = recover(*record, store);
        if (!outcome.removal.isEmpty()) {
            m_removals.push_back(
                {std::move(*file), outcome.removal, qsizetype(m_notices.size()), outcome.notice, outcome.failedNotice});
            m_notices.emplace_back();
            continue;
        }
        if (!outcome.notice.isEmpty())
            m_notices.emplace_back(outcome.notice);
        if (!outcome.done)
            continue;
        // A record that stays would undo the operation, or say so, at every start.
        record->finished = true;
        file->removeOrOverwrite(operationRecordToJson(*record));
    }
}

void DataRecovery::removeUnfinishedCopies() {
    for (Removal& removal : m_removals) {
        if (const std::function<void()>& hook = removalHook())
            hook();
        if (files::tryRemoveDataCopy(removal.folder)) {
            m_notices[removal.slot] = removal.removedNotice;
            removal.record.remove();
        } else {
            m_notices[removal.slot] = removal.failedNotice;
        }
    }
    m_removals.clear();
}

QStringList DataRecovery::notices() const {
    QStringList all;
    for (const std::optional<QString>& notice : m_notices) {
        if (notice)
            all.append(*notice);
    }
    return all;
}

void detail::setUnfinishedCopyRemovalHook(std::function<void()> hook) {
    removalHook() = std::move(hook);
}

} // namespace quorvel
