/*
 * Looks at a path with lstat, so a final symbolic link is judged itself; a call that fails for
 * whatever reason gives none or false.
 */
#include "platform/item_identity.h"

#include <QFile>

#include <sys/stat.h>

namespace quorvel {

std::optional<ItemIdentity> itemIdentity(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return ItemIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

bool isRealFolder(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace quorvel
