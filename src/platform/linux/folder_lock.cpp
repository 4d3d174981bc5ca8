/*
 * Takes an exclusive lock on a folder itself, waiting as long as another holder has it, and
 * returns the open descriptor that carries the lock.
 */
#include "platform/folder_lock.h"

#include "platform/error.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace quorvel {

std::optional<FolderLock> FolderLock::acquire(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    UniqueFd fd(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.isValid())
        throw FileError(path, QString::fromLocal8Bit(std::strerror(errno)));
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            throw FileError(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    // While this waited, the folder may have been removed or replaced. The lock then sits on an
    // inode the path no longer names, so none is returned.
    struct stat held {};
    struct stat named {};
    if (::fstat(fd.get(), &held) != 0 || ::lstat(native.constData(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino)
        return std::nullopt;
    return FolderLock(std::move(fd));
}

} // namespace quorvel
