#include "platform/trash.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/unique_fd.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::files {
namespace {

using namespace Qt::StringLiterals;

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

struct Trash {
    QString folder;
    // Where the entry's Path is counted from: none for the home Trash, which records absolute paths, else the top of
    // the file system the Trash lies on.
    QString base;
};

bool sameDevice(const QString& path, dev_t device) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && info.st_dev == device;
}

// The highest folder above the item on the item's own file system.
QString fileSystemTop(const QString& folder, dev_t device) {
    QString top = folder;
    while (top != u"/"_s) {
        const QString parent = QFileInfo(top).path();
        if (!sameDevice(parent, device))
            break;
        top = parent;
    }
    return top;
}

void makeFolder(const QString& path) {
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        throw FileError(path, errnoText(errno));
}

// A Trash folder is used only when it is a real folder of this user: one planted by someone else, or a link to
// somewhere else, would receive the user's data.
void checkOwnFolder(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        throw FileError(path, errnoText(errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        throw FileError(path, u"This is not a Trash folder of yours, so nothing was moved there."_s);
}

Trash trashFor(const QString& realParent, dev_t device) {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    createFolders(dataHome);
    if (sameDevice(dataHome, device)) {
        const QString folder = dataHome + u"/Trash"_s;
        makeFolder(folder);
        return {folder, {}};
    }
    const QString top = fileSystemTop(realParent, device);
    const QString folder = joinPath(top, u".Trash-"_s + QString::number(::geteuid()));
    makeFolder(folder);
    checkOwnFolder(folder);
    return {folder, top};
}

// Checked before anything is written: the item must not move unless its entry can be recorded, and the other way
// round.
void checkWritable(const QString& path, const QString& folder) {
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST) {
        if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0)
            return;
    }
    throw FileError(path, u"the Trash folder “%1” cannot be written to (%2)"_s.arg(folder, errnoText(errno)));
}

QByteArray trashInfo(const QString& recordedPath) {
    return "[Trash Info]\nPath=" + QUrl::toPercentEncoding(QFile::encodeName(recordedPath), "/") +
           "\nDeletionDate=" + QDateTime::currentDateTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s).toLatin1() + '\n';
}

// Creates the entry under the first name free in both folders: the entry's file is created exclusively, so two
// removals never take the same name.
QString reserveName(const Trash& trash, const QString& name, const QByteArray& info) {
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? name : name + u' ' + QString::number(n);
        if (exists(trash.folder + u"/files/"_s + candidate, Links::DoNotFollow))
            continue;
        const QString entry = trash.folder + u"/info/"_s + candidate + u".trashinfo"_s;
        const UniqueFd out(::open(QFile::encodeName(entry).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!out.isValid() && errno == EEXIST)
            continue;
        if (!out.isValid())
            throw FileError(entry, errnoText(errno));
        if (::write(out.get(), info.constData(), std::size_t(info.size())) != info.size()) {
            const int error = errno != 0 ? errno : EIO;
            ::unlink(QFile::encodeName(entry).constData());
            throw FileError(entry, errnoText(error));
        }
        return candidate;
    }
}

} // namespace

void moveToTrash(const QString& path) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    struct stat item {};
    if (::lstat(QFile::encodeName(absolute).constData(), &item) != 0)
        throw FileError(path, errnoText(errno));
    // The parent with its links resolved, so that the file system's top and the recorded path are where the item
    // really lies.
    const QString realParent = QFileInfo(QFileInfo(absolute).path()).canonicalFilePath();
    const QString name = QFileInfo(absolute).fileName();
    const Trash trash = trashFor(realParent, item.st_dev);
    checkWritable(path, trash.folder + u"/files"_s);
    checkWritable(path, trash.folder + u"/info"_s);

    const QString recorded =
        trash.base.isEmpty() ? absolute : QDir(trash.base).relativeFilePath(joinPath(realParent, name));
    const QString entryName = reserveName(trash, name, trashInfo(recorded));
    const QString entry = trash.folder + u"/info/"_s + entryName + u".trashinfo"_s;
    const QByteArray from = QFile::encodeName(absolute);
    const QByteArray to = QFile::encodeName(trash.folder + u"/files/"_s + entryName);
    int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    // A file system without the no-replace rename: the name was seen to be free a moment ago.
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS) && !exists(QFile::decodeName(to), Links::DoNotFollow))
        moved = ::rename(from.constData(), to.constData());
    if (moved != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(entry).constData());
        throw FileError(path, errnoText(error));
    }
}

} // namespace quorvel::files
