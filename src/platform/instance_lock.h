#pragma once

#include "platform/unique_fd.h"

#include <QString>

#include <optional>

namespace quorvel {

// Held by the one running instance of the app for this user: an exclusive lock on a file, which the system releases
// when the process ends, however it ends.
class InstanceLock final {
public:
    // Takes the lock on the file at path (created owner-only when missing); none when another process holds it.
    // Throws FileError when the file cannot be opened.
    static std::optional<InstanceLock> tryAcquire(const QString& path);

private:
    explicit InstanceLock(UniqueFd fd) : m_fd(std::move(fd)) {}

    UniqueFd m_fd;
};

// The user id of the process at the other end of a connected local socket, as the kernel recorded it when the
// connection was made; none when it cannot be read.
std::optional<unsigned> localPeerUserId(int socketDescriptor);

// The effective user id of this process.
unsigned currentUserId();

} // namespace quorvel
