#include "setup/config/write_with_backup.h"

#include "platform/error.h"
#include "platform/file_ops.h"

#include <QFileInfo>

namespace quorvel {

QString backupPath(const QString& path) {
    return path + QStringLiteral(".quorvel-bak");
}

void writeWithBackup(const QString& text, const QString& path) {
    files::createFolders(QFileInfo(path).path());
    const QString backup = backupPath(path);
    if (files::exists(path) && !files::exists(backup, files::Links::DoNotFollow)) {
        try {
            // A linked file (a dotfiles setup) is backed up as the bytes it holds: a copy of the link would follow
            // the target, which the write below replaces.
            files::copyItem(QFileInfo(path).canonicalFilePath(), backup);
        } catch (const Error&) {
            // The backup is a courtesy; the write the user asked for still goes ahead.
        }
    }
    files::writeAtomically(path, text.toUtf8(), files::Access::OwnerOnlyWhenNew);
}

} // namespace quorvel
