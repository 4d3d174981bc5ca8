#pragma once

#include "platform/unique_fd.h"

#include <QString>

#include <optional>

namespace quorvel {

// An exclusive lock on a folder, held by one holder at a time whether the others are threads of this process or other
// processes, and released by the system when its holder ends, however it ends.
class FolderLock final {
public:
    // Waits until the lock on the folder at path is free and takes it. None when the folder was removed or replaced
    // while this waited: the lock then guards nothing, and the caller decides whether to make the folder again.
    // Throws FileError when the folder cannot be opened.
    static std::optional<FolderLock> acquire(const QString& path);

private:
    explicit FolderLock(UniqueFd fd) : m_fd(std::move(fd)) {}

    UniqueFd m_fd;
};

} // namespace quorvel
