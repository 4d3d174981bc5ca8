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
            files::copyItem(path, backup);
        } catch (const Error&) {
            // The backup is a courtesy; the write the user asked for still goes ahead.
        }
    }
    files::writeAtomically(path, text.toUtf8(), files::Access::OwnerOnlyWhenNew);
}

} // namespace quorvel
