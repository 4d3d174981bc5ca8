/*
 * Cloning walks the source tree depth first, recreating links and folders and sharing the data of
 * regular files through the FICLONE ioctl. Each failed step throws a FileError, which passes up
 * through the recursion to cloneItem, where the partial clone is removed and the error passed on.
 */
#include "platform/folder_clone.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/unique_fd.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::files {
namespace {

[[noreturn]] void failWithErrno(const QByteArray& path) {
    // Saved first, because the calls that build the message may change errno.
    const int error = errno;
    throw FileError(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(error)));
}

QStringList entryNames(const QByteArray& folder) {
    // Hidden brings in dot files, and System brings in dangling links, pipes and sockets, which
    // would otherwise be left out of the clone without an error.
    return QDir(QFile::decodeName(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void cloneFile(const QByteArray& source, const QByteArray& destination, mode_t mode) {
    // O_NOFOLLOW makes the open fail if a link has taken the file's place since cloneTree looked
    // at it.
    const UniqueFd in(::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (in.get() < 0)
        failWithErrno(source);
    // A source of 0444 gives 0644, and one of 0555 gives 0755.
    const mode_t owned = (mode & 07777) | S_IWUSR;
    const UniqueFd out(::open(destination.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, owned));
    if (out.get() < 0)
        failWithErrno(destination);
    if (::ioctl(out.get(), FICLONE, in.get()) != 0)
        failWithErrno(destination);
    // The umask may have taken bits the source has.
    if (::fchmod(out.get(), owned) != 0)
        failWithErrno(destination);
}

void cloneTree(const QByteArray& source, const QByteArray& destination) {
    struct stat info {};
    if (::lstat(source.constData(), &info) != 0)
        failWithErrno(source);
    if (S_ISLNK(info.st_mode)) {
        QByteArray target(qsizetype(info.st_size) + 1, '\0');
        const ssize_t length = ::readlink(source.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            failWithErrno(source);
        // readlink reports the length and adds no terminator, so the spare byte is cut off here.
        target.truncate(length);
        if (::symlink(target.constData(), destination.constData()) != 0)
            failWithErrno(destination);
    } else if (S_ISDIR(info.st_mode)) {
        // Writable while it is filled; its own bits, with owner write, once it is full.
        if (::mkdir(destination.constData(), 0700) != 0)
            failWithErrno(destination);
        for (const QString& name : entryNames(source))
            cloneTree(source + '/' + QFile::encodeName(name), destination + '/' + QFile::encodeName(name));
        // Set after the children are made, since the source's own bits might not let the owner add
        // entries.
        if (::chmod(destination.constData(), (info.st_mode & 07777) | S_IWUSR) != 0)
            failWithErrno(destination);
    } else if (S_ISREG(info.st_mode)) {
        cloneFile(source, destination, info.st_mode);
    } else {
        throw FileError(QFile::decodeName(source), QStringLiteral("Not a file, folder or link."));
    }
}

} // namespace

void cloneItem(const QString& source, const QString& destination) {
    // Checked outside the try block, so that the clean-up below does not delete an item that was
    // already there.
    if (exists(destination, Links::DoNotFollow))
        throw FileError(destination, QString::fromLocal8Bit(std::strerror(EEXIST)));
    try {
        cloneTree(QFile::encodeName(source), QFile::encodeName(destination));
    } catch (const Error&) {
        if (exists(destination, Links::DoNotFollow))
            tryRemoveItem(destination);
        throw;
    }
}

} // namespace quorvel::files
