/*
 * Claims a lock file without waiting, and tells which user is at the other end of a local socket
 * and which one this process acts as.
 */
#include "platform/instance_lock.h"

#include "platform/error.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvel {

std::optional<InstanceLock> InstanceLock::tryAcquire(const QString& path) {
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.isValid())
        throw FileError(path, QString::fromLocal8Bit(std::strerror(errno)));
    // The lock belongs to the open file, not to the file's existence, so one left behind by an
    // ended process can be locked at once. Only a lock held elsewhere gives none; an interrupted
    // call is repeated.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return std::nullopt;
        if (errno != EINTR)
            throw FileError(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return InstanceLock(std::move(fd));
}

std::optional<unsigned> localPeerUserId(int socketDescriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return std::nullopt;
    return unsigned(credentials.uid);
}

unsigned currentUserId() {
    return unsigned(::geteuid());
}

} // namespace quorvel
