/*
 * Reads a process's data folder from its arguments and compares folders by key, not by spelling.
 */
#include "runtime/engine/data_folder.h"

#include "platform/file_ops.h"

namespace quorvel {

std::optional<QString> dataFolderArgument(const QStringList& processArguments) {
    const QString flag = QString::fromLatin1(dataFolderFlag);
    for (qsizetype index = 1; index < processArguments.size(); ++index) {
        // “--user-data-dir=/a” gives “/a”; the bare flag gives an empty string, not none.
        if (processArguments[index].startsWith(flag))
            return processArguments[index].mid(flag.size());
    }
    return std::nullopt;
}

bool sameFolder(const QString& a, const QString& b) {
    return files::folderKey(a) == files::folderKey(b);
}

} // namespace quorvel
