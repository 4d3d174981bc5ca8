#include "platform/data_copy.h"

#include "platform/error.h"
#include "platform/file_content_copy.h"
#include "platform/file_ops.h"
#include "platform/unique_fd.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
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

std::function<void(const QString&)>& itemMadeHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

// Whether an entry of a folder being copied was removed after the folder was listed: the app that owns the data
// deletes its temporary files as it pleases, and what is gone is simply not part of the copy. The top item missing
// is an error.
bool vanished(const Place& from, int error) {
    return from.folder != AT_FDCWD && error == ENOENT;
}

// One copy of a tree. Folders are made writable by their owner while they fill and get their own modes and times
// only once the whole tree is in place: a read-only folder copied early would keep a failed copy from being removed.
class TreeCopy final {
public:
    explicit TreeCopy(mode_t addedBits) : m_addedBits(addedBits) {}

    void copy(const Place& from, const Place& to, const struct stat& info, int followLinks) {
        entry(from, to, info, followLinks);
        finishFolders();
    }

    // Removes what this copy made, and nothing else: another process may write into the copy while it is made (the
    // profile's Claude Code into its Code folder), and a folder holding anything of its stays with that in it.
    void removeMade() const {
        for (const Made& item : m_made) {
            if (item.folder && isStill(item))
                ::chmod(item.path.constData(), S_IRWXU);
        }
        for (auto item = m_made.crbegin(); item != m_made.crend(); ++item) {
            if (!isStill(*item))
                continue;
            if (item->folder)
                ::rmdir(item->path.constData());
            else
                ::unlink(item->path.constData());
        }
    }

private:
    struct FolderFinish {
        QByteArray path;
        mode_t mode;
        struct timespec times[2];
    };

    struct Made {
        QByteArray path;
        bool folder;
        dev_t device;
        ino_t inode;
    };

    // Noted as soon as it exists, in the order made, so that a failure can take back exactly these.
    void made(const Place& to, bool folder = false) {
        struct stat info {};
        if (::fstatat(to.folder, to.name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            failWith(to.path, errno);
        m_made.push_back({to.path, folder, info.st_dev, info.st_ino});
        if (const std::function<void(const QString&)>& hook = itemMadeHook())
            hook(QFile::decodeName(to.path));
    }

    // Whether the item made is still at its path: another program may have replaced a file there by its own (a
    // rewrite through a rename), which is then its.
    static bool isStill(const Made& item) {
        struct stat info {};
        return ::lstat(item.path.constData(), &info) == 0 && info.st_dev == item.device && info.st_ino == item.inode;
    }

    void entry(const Place& from, const Place& to, const struct stat& info, int followLinks) {
        if (S_ISDIR(info.st_mode))
            folder(from, to, info, followLinks);
        else if (S_ISREG(info.st_mode))
            file(from, to, info, followLinks);
        else if (S_ISLNK(info.st_mode))
            link(from, to, info);
    }

    void file(const Place& from, const Place& to, const struct stat& info, int followLinks) {
        const UniqueFd in(::openat(from.folder, from.name, O_RDONLY | O_CLOEXEC | followLinks));
        if (!in.isValid()) {
            if (vanished(from, errno))
                return;
            failWith(from.path, errno);
        }
        const UniqueFd out(::openat(to.folder, to.name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!out.isValid())
            failWith(to.path, errno);
        made(to);
        m_contents.copy(in.get(), out.get(), info, from.path, to.path);
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        if (::fchmod(out.get(), (info.st_mode & 07777) | m_addedBits) != 0 || ::futimens(out.get(), times) != 0)
            failWith(to.path, errno);
    }

    void link(const Place& from, const Place& to, const struct stat& info) {
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(from.folder, from.name, target, sizeof target);
        if (length < 0) {
            if (vanished(from, errno))
                return;
            failWith(from.path, errno);
        }
        if (std::size_t(length) == sizeof target)
            failWith(from.path, ENAMETOOLONG);
        target[length] = '\0';
        if (::symlinkat(target, to.folder, to.name) != 0)
            failWith(to.path, errno);
        made(to);
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::utimensat(to.folder, to.name, times, AT_SYMLINK_NOFOLLOW);
    }

    void folder(const Place& from, const Place& to, const struct stat& info, int followLinks) {
        const int listed = ::openat(from.folder, from.name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | followLinks);
        if (listed < 0) {
            if (vanished(from, errno))
                return;
            failWith(from.path, errno);
        }
        const UniqueDir listing(::fdopendir(listed));
        if (!listing) {
            const int error = errno;
            ::close(listed);
            failWith(from.path, error);
        }
        if (::mkdirat(to.folder, to.name, 0700) != 0)
            failWith(to.path, errno);
        made(to, true);
        const UniqueFd out(::openat(to.folder, to.name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
        if (!out.isValid())
            failWith(to.path, errno);

        const int in = ::dirfd(listing.get());
        for (;;) {
            errno = 0;
            const dirent* item = ::readdir(listing.get());
            if (!item) {
                if (errno != 0)
                    failWith(from.path, errno);
                break;
            }
            const char* name = item->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            const QByteArray childFrom = from.path + '/' + name;
            const QByteArray childTo = to.path + '/' + name;
            const Place childPlace{in, name, childFrom};
            struct stat child {};
            if (::fstatat(in, name, &child, AT_SYMLINK_NOFOLLOW) != 0) {
                if (vanished(childPlace, errno))
                    continue;
                failWith(childFrom, errno);
            }
            entry(childPlace, {out.get(), name, childTo}, child, O_NOFOLLOW);
        }
        // Each folder is finished after the folders inside it, since adding the entries changed its time.
        m_folders.push_back({to.path, (info.st_mode & 07777) | m_addedBits, {info.st_atim, info.st_mtim}});
    }

    void finishFolders() {
        for (const FolderFinish& folder : m_folders) {
            const UniqueFd out(::open(folder.path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
            if (!out.isValid())
                failWith(folder.path, errno);
            if (::futimens(out.get(), folder.times) != 0 || ::fchmod(out.get(), folder.mode) != 0)
                failWith(folder.path, errno);
        }
    }

    const mode_t m_addedBits;
    FileContentCopy m_contents;
    std::vector<FolderFinish> m_folders;
    std::vector<Made> m_made;
};

// Gives the owner the right to change every folder of a tree, so that all of it can be removed.
void makeFoldersWritable(const QByteArray& path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    if ((info.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(path.constData(), (info.st_mode & 07777) | S_IRWXU);
    const UniqueDir listing(::opendir(path.constData()));
    if (!listing)
        return;
    while (const dirent* item = ::readdir(listing.get())) {
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
            makeFoldersWritable(path + '/' + item->d_name);
    }
}

// Nothing of a removal has happened when this is raised.
[[noreturn]] void refuseRemoval(const QByteArray& path, const QString& reason) {
    throw FileError(QFile::decodeName(path), reason + QStringLiteral(" Nothing was deleted."));
}

// Refuses the removal when something in the folder could not be removed: a folder must let this process list, enter
// and change it before what it holds can go. Our own folders pass, since removeWholeItem makes them writable first,
// unless their file system is read-only; someone else's folder passes only when it grants us all three, or when it is
// empty. Only permissions are looked at: what else stops a removal is met by the removal itself.
void checkFolderRemovable(int parent, const char* name, const QByteArray& path, const struct stat& info) {
    const bool ours = info.st_uid == ::geteuid();
    const bool granted = ::faccessat(parent, name, R_OK | W_OK | X_OK, AT_EACCESS) == 0;
    if (!granted && errno == EROFS)
        refuseRemoval(path, QString::fromLocal8Bit(std::strerror(EROFS)) + u'.');
    const QString othersFolder =
        QStringLiteral("This folder belongs to another user, so what it holds cannot be removed.");
    const int listed = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (listed < 0) {
        if (ours)
            return;
        refuseRemoval(path, othersFolder);
    }
    const UniqueDir listing(::fdopendir(listed));
    if (!listing) {
        ::close(listed);
        failWith(path, errno);
    }
    while (const dirent* item = ::readdir(listing.get())) {
        const char* child = item->d_name;
        if (std::strcmp(child, ".") == 0 || std::strcmp(child, "..") == 0)
            continue;
        if (!ours && !granted)
            refuseRemoval(path, othersFolder);
        // Only folders hold anything more to look at.
        if (item->d_type != DT_DIR && item->d_type != DT_UNKNOWN)
            continue;
        struct stat childInfo {};
        if (::fstatat(listed, child, &childInfo, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(childInfo.st_mode))
            checkFolderRemovable(listed, child, path + '/' + child, childInfo);
    }
}

// Refuses the removal of the item when any of it could not be removed, before anything changes.
void checkRemovable(const QByteArray& path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        failWith(path, errno);
    const QByteArray parent = QFile::encodeName(QFileInfo(QFile::decodeName(path)).path());
    if (::faccessat(AT_FDCWD, parent.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        refuseRemoval(path, QString::fromLocal8Bit(std::strerror(errno)) + u'.');
    if (S_ISDIR(info.st_mode))
        checkFolderRemovable(AT_FDCWD, path.constData(), path, info);
}

// The space a file takes up to its end. What a file has set aside beyond its end (a log that grows into it) is left
// out: a copy holds only what lies within the length, and both sides of a copy are measured alike.
qint64 heldSize(const struct stat& info) {
    const qint64 unit = std::max<qint64>(info.st_blksize, 512);
    const qint64 withinLength = (qint64(info.st_size) + unit - 1) / unit * unit;
    return std::min(qint64(info.st_blocks) * 512, withinLength);
}

} // namespace

// An existing destination is refused by the creation of the top item itself, which fails on anything already there:
// a check beforehand could not see what another process creates after it.
void copyDataItem(const QString& source, const QString& destination, Links links, CopyModes modes) {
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
    TreeCopy tree(modes == CopyModes::ownerWritable ? S_IWUSR : 0);
    try {
        tree.copy({AT_FDCWD, from.constData(), from}, {AT_FDCWD, to.constData(), to}, info, follow ? 0 : O_NOFOLLOW);
    } catch (const Error&) {
        tree.removeMade();
        throw;
    }
}

void detail::setItemMadeHook(std::function<void(const QString& path)> hook) {
    itemMadeHook() = std::move(hook);
}

bool tryRemoveDataCopy(const QString& path) {
    if (!exists(path, Links::DoNotFollow))
        return true;
    makeFoldersWritable(QFile::encodeName(path));
    return tryRemoveItem(path);
}

void removeWholeItem(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    checkRemovable(native);
    makeFoldersWritable(native);
    removeItem(path);
}

void checkWholeItemRemovable(const QString& path) {
    checkRemovable(QFile::encodeName(path));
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
            total += heldSize(*entry->fts_statp);
            break;
        default:
            break;
        }
    }
    return total;
}

} // namespace quorvel::files
