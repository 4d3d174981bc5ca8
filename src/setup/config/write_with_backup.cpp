#include "setup/config/write_with_backup.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "profiles/app_paths.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace quorvel {

QString backupPath(const QString& path) {
    return path + QStringLiteral(".quorvel-bak");
}

void writeWithBackup(const QString& text, const QString& path, Backup need) {
    files::createFolders(QFileInfo(path).path());
    const QString backup = backupPath(path);
    if (files::exists(path) && !files::exists(backup, files::Links::DoNotFollow)) {
        try {
            // A linked file (a dotfiles setup) is backed up as the bytes it holds: a copy of the link would follow
            // the target, which the write below replaces. The copy is made under another name and renamed into
            // place, so an end of the app halfway leaves no cut-off first version, only a partial copy that the next
            // write replaces.
            const QString partial = backup + QStringLiteral(".partial");
            files::tryRemoveItem(partial);
            try {
                files::copyItem(QFileInfo(path).canonicalFilePath(), partial);
                files::moveItem(partial, backup);
            } catch (const Error&) {
                files::tryRemoveItem(partial);
                throw;
            }
        } catch (const Error& error) {
            // The system's reason, without the path a file error begins with: the names are given already.
            if (need == Backup::required)
                throw Error(0, QStringLiteral("“%1” couldn't be kept as “%2” (%3), so it was left unchanged.")
                                   .arg(QFileInfo(path).fileName(), QFileInfo(backup).fileName(), error.reason()));
        }
    }
    const QByteArray data = text.toUtf8();
    try {
        files::writeAtomically(path, data, files::Access::OwnerOnlyWhenNew);
    } catch (const Error&) {
        const std::optional<QString> refusal = folderRefusal(path);
        if (!refusal)
            throw;
        // The first version is safe in the backup, so the file may be written where it is, as any editor would.
        if (!files::exists(backup, files::Links::DoNotFollow))
            throw Error(0, *refusal);
        files::writeInPlace(QFileInfo(path).canonicalFilePath(), data);
    }
}

std::optional<QString> folderRefusal(const QString& path) {
    const QFileInfo info(path);
    const QString target = info.exists() ? info.canonicalFilePath() : QString();
    if (target.isEmpty())
        return std::nullopt;
    const QString folder = QFileInfo(target).path();
    if (::access(QFile::encodeName(folder).constData(), W_OK) == 0 ||
        ::access(QFile::encodeName(target).constData(), W_OK) != 0)
        return std::nullopt;
    return QStringLiteral("The folder “%1” doesn't allow new files, which a safe save of “%2” needs. The file itself "
                          "may be written: allow changes to the folder, or move the file out of it.")
        .arg(paths::homeRelative(folder), info.fileName());
}

} // namespace quorvel
