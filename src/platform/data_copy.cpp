#include "platform/data_copy.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/unique_fd.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fts.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvel::files {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

struct FtsCloser {
    void operator()(FTS* walk) const { ::fts_close(walk); }
};

[[noreturn]] void failWith(const QByteArray& path, int error) {
    throw FileError(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(error)));
}

// One side of a copy step: the folder the entry is opened relative to, its name there, and its full path for
// messages. Names below the top level are the same on both sides.
struct Place {
    int folder;
    const char* name;
    const QByteArray& path;
};

void copyBytes(int in, int out, const QByteArray& path) {
    for (;;) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0);
        if (copied > 0)
            continue;
        if (copied == 0)
            return;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            break;
        failWith(path, errno);
    }
    // The kernel cannot copy between these two files: read and write from where it stopped.
    std::vector<char> buffer(std::size_t(1) << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failWith(path, errno);
        if (got == 0)
            return;
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(out, buffer.data() + written, std::size_t(got - written));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                failWith(path, errno);
            written += put;
        }
    }
}

void copyEntry(const Place& from, const Place& to, const struct stat& info, int followLinks);

void copyFile(const Place& from, const Place& to, const struct stat& info, int followLinks) {
    const UniqueFd in(::openat(from.folder, from.name, O_RDONLY | O_CLOEXEC | followLinks));
    if (!in.isValid())
        failWith(from.path, errno);
    const UniqueFd out(::openat(to.folder, to.name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.isValid())
        failWith(to.path, errno);
    copyBytes(in.get(), out.get(), from.path);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::fchmod(out.get(), info.st_mode & 07777) != 0 || ::futimens(out.get(), times) != 0)
        failWith(to.path, errno);
}

void copyLink(const Place& from, const Place& to, const struct stat& info) {
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(from.folder, from.name, target, sizeof target);
    if (length < 0)
        failWith(from.path, errno);
    if (std::size_t(length) == sizeof target)
        failWith(from.path, ENAMETOOLONG);
    target[length] = '\0';
    if (::symlinkat(target, to.folder, to.name) != 0)
        failWith(to.path, errno);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::utimensat(to.folder, to.name, times, AT_SYMLINK_NOFOLLOW);
}

void copyFolder(const Place& from, const Place& to, const struct stat& info, int followLinks) {
    const int listed = ::openat(from.folder, from.name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | followLinks);
    if (listed < 0)
        failWith(from.path, errno);
    const UniqueDir listing(::fdopendir(listed));
    if (!listing) {
        const int error = errno;
        ::close(listed);
        failWith(from.path, error);
    }
    if (::mkdirat(to.folder, to.name, 0700) != 0)
        failWith(to.path, errno);
    const UniqueFd out(::openat(to.folder, to.name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!out.isValid())
        failWith(to.path, errno);

    const int in = ::dirfd(listing.get());
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (!entry) {
            if (errno != 0)
                failWith(from.path, errno);
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const QByteArray childFrom = from.path + '/' + name;
        const QByteArray childTo = to.path + '/' + name;
        struct stat child {};
        if (::fstatat(in, name, &child, AT_SYMLINK_NOFOLLOW) != 0)
            failWith(childFrom, errno);
        copyEntry({in, name, childFrom}, {out.get(), name, childTo}, child, O_NOFOLLOW);
    }
    // Last, because adding the entries changed the folder's time.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::futimens(out.get(), times) != 0 || ::fchmod(out.get(), info.st_mode & 07777) != 0)
        failWith(to.path, errno);
}

void copyEntry(const Place& from, const Place& to, const struct stat& info, int followLinks) {
    if (S_ISDIR(info.st_mode))
        copyFolder(from, to, info, followLinks);
    else if (S_ISREG(info.st_mode))
        copyFile(from, to, info, followLinks);
    else if (S_ISLNK(info.st_mode))
        copyLink(from, to, info);
}

} // namespace

void copyDataItem(const QString& source, const QString& destination, Links links) {
    if (exists(destination, Links::DoNotFollow))
        throw FileError(destination, QString::fromLocal8Bit(std::strerror(EEXIST)));
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    const bool follow = links == Links::Follow;
    struct stat info {};
    if ((follow ? ::stat(from.constData(), &info) : ::lstat(from.constData(), &info)) != 0)
        failWith(from, errno);
    if (S_ISDIR(info.st_mode)) {
        const QString sourceKey = folderKey(source);
        const QString destinationKey = folderKey(destination);
        if (destinationKey == sourceKey || destinationKey.startsWith(sourceKey + u'/'))
            throw FileError(destination, QStringLiteral("A copy cannot lie inside what it copies."));
    }
    try {
        copyEntry({AT_FDCWD, from.constData(), from}, {AT_FDCWD, to.constData(), to}, info, follow ? 0 : O_NOFOLLOW);
    } catch (const Error&) {
        tryRemoveItem(destination);
        throw;
    }
}

qint64 allocatedSizeBelow(const QString& path) {
    QByteArray native = QFile::encodeName(path);
    char* const roots[] = {native.data(), nullptr};
    const std::unique_ptr<FTS, FtsCloser> walk(::fts_open(roots, FTS_PHYSICAL | FTS_COMFOLLOW | FTS_NOCHDIR, nullptr));
    if (!walk)
        return 0;
    qint64 total = 0;
    while (const FTSENT* entry = ::fts_read(walk.get())) {
        if (entry->fts_level == 0)
            continue;
        switch (entry->fts_info) {
        case FTS_F:
        case FTS_SL:
        case FTS_SLNONE:
        case FTS_DEFAULT:
            total += qint64(entry->fts_statp->st_blocks) * 512;
            break;
        default:
            break;
        }
    }
    return total;
}

} // namespace quorvel::files
