#include "platform/file_ops.h"

#include "platform/data_copy.h"
#include "platform/error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::files {
namespace {

namespace fs = std::filesystem;

fs::path nativePath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void fail(const QString& path, const std::error_code& ec) {
    throw FileError(path, QString::fromLocal8Bit(ec.message().c_str()));
}

detail::NoReplaceRename& noReplaceRenameSlot() {
    static detail::NoReplaceRename rename;
    return rename;
}

const detail::NoReplaceRename& noReplaceRename() {
    static const detail::NoReplaceRename system = [](const QByteArray& from, const QByteArray& to) {
        return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    };
    return noReplaceRenameSlot() ? noReplaceRenameSlot() : system;
}

// For file systems whose rename cannot refuse to replace: a hard link fails on an existing destination as the
// rename would; a folder, which cannot be linked, is renamed once its destination is seen to be free.
void moveWithoutNoReplaceRename(const QString& source, const QByteArray& from, const QByteArray& to) {
    struct stat info {};
    if (::lstat(from.constData(), &info) != 0)
        throw FileError(source, errnoText(errno));
    if (!S_ISDIR(info.st_mode)) {
        if (::link(from.constData(), to.constData()) != 0)
            throw FileError(source, errnoText(errno));
        if (::unlink(from.constData()) != 0) {
            const int error = errno;
            ::unlink(to.constData());
            throw FileError(source, errnoText(error));
        }
        return;
    }
    if (exists(QFile::decodeName(to), Links::DoNotFollow))
        throw FileError(QFile::decodeName(to), errnoText(EEXIST));
    if (::rename(from.constData(), to.constData()) != 0)
        throw FileError(source, errnoText(errno));
}

// Writes the whole data, or throws with the reason the system gave. Qt 6.4 reports a write cut short by a full disk
// or a size limit as a success when it flushes its buffer, so the device must be unbuffered and the count checked.
void writeWhole(QFileDevice& file, const QString& path, const QByteArray& data) {
    errno = 0;
    if (file.write(data) == data.size())
        return;
    throw FileError(path, errnoText(errno != 0 ? errno : EIO));
}

detail::Reserve& reserveSlot() {
    static detail::Reserve reserve;
    return reserve;
}

const detail::Reserve& reserve() {
    static const detail::Reserve system = [](int fd, qint64 length) {
        return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(length));
    };
    return reserveSlot() ? reserveSlot() : system;
}

// Moves a whole range, from the file's start, through pread or pwrite (given the bytes done so far, it moves some of
// the rest); false with errno set when the system moved less.
template <typename Move> bool moveWhole(qint64 size, Move move) {
    errno = 0;
    for (qint64 done = 0; done < size;) {
        const ssize_t n = move(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool writeWholeAt(int fd, const char* data, qint64 size) {
    return moveWhole(size,
                     [&](qint64 done) { return ::pwrite(fd, data + done, std::size_t(size - done), off_t(done)); });
}

bool readWholeAt(int fd, char* into, qint64 size) {
    return moveWhole(size,
                     [&](qint64 done) { return ::pread(fd, into + done, std::size_t(size - done), off_t(done)); });
}

} // namespace

bool exists(const QString& path, Links links) {
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    return (links == Links::Follow ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info)) == 0;
}

bool isFolder(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isExecutableFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    return ::stat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(native.constData(), X_OK) == 0;
}

void createFolders(const QString& path) {
    std::error_code ec;
    fs::create_directories(nativePath(path), ec);
    if (ec)
        fail(path, ec);
    if (!isFolder(path))
        throw FileError(path, errnoText(EEXIST));
}

void createPrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (!isFolder(path)) {
        createFolders(QFileInfo(path).absolutePath());
        // Made owner-only from the start: nobody else gets a moment to look in.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            throw FileError(path, errnoText(errno));
    }
    tightenFolder(path);
}

void tightenFolder(const QString& path) {
    struct stat info {};
    // A folder kept elsewhere and reached through a link holds the same secrets.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    if ((info.st_mode & 077) != 0)
        setMode(path, info.st_mode & 07700);
}

bool tryCreatePrivateFolder(const QString& path) {
    try {
        createPrivateFolder(path);
        return true;
    } catch (const Error&) {
        return false;
    }
}

// Not the standard library's copy: it tells a copy that a full disk cut short as an "Input/output error", naming the
// source. The data copy names the file that failed and the system's own reason.
void copyItem(const QString& source, const QString& destination) {
    copyDataItem(source, destination, Links::DoNotFollow);
}

void moveItem(const QString& source, const QString& destination) {
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    if (noReplaceRename()(from, to) == 0)
        return;
    const int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        moveWithoutNoReplaceRename(source, from, to);
        return;
    }
    if (error != EXDEV)
        throw FileError(source, errnoText(error));
    copyItem(source, destination);
    removeItem(source);
}

QString setAsideUnreadable(const QString& path, const QDateTime& now) {
    return setAside(path, QStringLiteral("unreadable"), now);
}

std::optional<FileSignature> fileSignature(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileSignature{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                         qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

namespace {

QString freeAsideName(const QString& path, const QString& reason, const QDateTime& now) {
    const QString base = path + u'.' + reason + u'-' + now.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; exists(aside, Links::DoNotFollow); ++n)
        aside = base + u'-' + QString::number(n);
    return aside;
}

} // namespace

QString keepCopyAside(const QString& path, const QString& reason, const QDateTime& now) {
    const QString aside = freeAsideName(path, reason, now);
    if (isFolder(path)) {
        copyItem(path, aside);
        return aside;
    }
    // The bytes a link names, never the link: a link kept aside would show whatever its target holds later.
    std::error_code ec;
    fs::copy_file(nativePath(path), nativePath(aside), fs::copy_options::none, ec);
    if (ec) {
        // A copy cut short goes; a file another program put at the name meanwhile stays.
        std::error_code ignored;
        if (ec != std::errc::file_exists)
            fs::remove(nativePath(aside), ignored);
        fail(path, ec);
    }
    return aside;
}

QString setAside(const QString& path, const QString& reason, const QDateTime& now) {
    const QString aside = freeAsideName(path, reason, now);
    try {
        moveItem(path, aside);
    } catch (const Error&) {
        copyItem(path, aside);
    }
    return aside;
}

void exchangeItems(const QString& first, const QString& second) {
    const QByteArray a = QFile::encodeName(first);
    const QByteArray b = QFile::encodeName(second);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS)
        throw FileError(first, errnoText(errno));
    const QString parked = first + QStringLiteral(".exchange");
    moveItem(second, parked);
    try {
        moveItem(first, second);
    } catch (const Error&) {
        moveItem(parked, second);
        throw;
    }
    moveItem(parked, first);
}

void removeItem(const QString& path) {
    if (!exists(path, Links::DoNotFollow))
        throw FileError(path, errnoText(ENOENT));
    std::error_code ec;
    fs::remove_all(nativePath(path), ec);
    if (ec)
        fail(path, ec);
}

bool tryCreateFolders(const QString& path) {
    try {
        createFolders(path);
        return true;
    } catch (const Error&) {
        return false;
    }
}

bool tryRemoveItem(const QString& path) {
    try {
        removeItem(path);
        return true;
    } catch (const Error&) {
        return false;
    }
}

UniqueFd openRegularFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return UniqueFd();
    UniqueFd fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.isValid() && (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)))
        fd.reset();
    return fd;
}

ReadError::ReadError(const QString& path, Kind kind, const QString& reason)
    : FileError(path, reason), m_kind(kind), m_reason(reason) {}

QByteArray readFile(const QString& path, qint64 maxBytes) {
    const QByteArray name = QFile::encodeName(path);
    const auto fail = [&path](ReadError::Kind kind, const QString& reason) { throw ReadError(path, kind, reason); };
    const auto tooLarge = [&] {
        const QString size = maxBytes >= readLimit::megabyte
                                 ? QStringLiteral("%1 MB").arg(maxBytes / readLimit::megabyte)
                                 : QStringLiteral("%1 bytes").arg(maxBytes);
        fail(ReadError::Kind::tooLarge,
             QStringLiteral("larger than %1, far more than any real file of its kind holds").arg(size));
    };
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        fail(ReadError::Kind::system, errnoText(errno));
    if (!S_ISREG(info.st_mode))
        fail(ReadError::Kind::notRegular, QStringLiteral("not a regular file"));
    if (info.st_size > maxBytes)
        tooLarge();
    // Not waiting in the open either, in case something else took the file's place meanwhile.
    const UniqueFd fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.isValid())
        fail(ReadError::Kind::system, errnoText(errno));
    if (::fstat(fd.get(), &info) != 0)
        fail(ReadError::Kind::system, errnoText(errno));
    if (!S_ISREG(info.st_mode))
        fail(ReadError::Kind::notRegular, QStringLiteral("not a regular file"));
    if (info.st_size > maxBytes)
        tooLarge();
    // The size is a hint: the file may grow while it is read, and some report none at all.
    QByteArray content(qsizetype(std::max<qint64>(info.st_size, 4096)), Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (filled > maxBytes)
                tooLarge();
            content.resize(qsizetype(std::min(filled * 2, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd.get(), content.data() + filled, std::size_t(content.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(ReadError::Kind::system, errnoText(errno));
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > maxBytes)
        tooLarge();
    content.truncate(qsizetype(filled));
    return content;
}

QString readTextFile(const QString& path, qint64 maxBytes) {
    const QByteArray data = readFile(path, maxBytes);
    // Stateless, so that a sequence cut off at the end is an error rather than input kept for later.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(data);
    if (decoder.hasError())
        throw ReadError(path, ReadError::Kind::notText, QStringLiteral("not UTF-8 text"));
    return text;
}

std::optional<QByteArray> readAll(const QString& path, qint64 maxBytes) {
    try {
        return readFile(path, maxBytes);
    } catch (const ReadError&) {
        return std::nullopt;
    }
}

std::optional<QString> readText(const QString& path, qint64 maxBytes) {
    try {
        return readTextFile(path, maxBytes);
    } catch (const ReadError&) {
        return std::nullopt;
    }
}

void writeAtomically(const QString& path, const QByteArray& data, Access access) {
    const bool ownerOnly = access == Access::OwnerOnly || (access == Access::OwnerOnlyWhenNew && !exists(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileError(path, file.errorString());
    // On the new file before any content is in it; the rename at commit keeps the mode.
    if (ownerOnly && ::fchmod(file.handle(), 0600) != 0)
        throw FileError(path, errnoText(errno));
    writeWhole(file, path, data);
    if (!file.commit())
        throw FileError(path, file.errorString());
}

bool writeAtomicallyWhenChanged(const QString& path, const QByteArray& data, Access access) {
    struct stat info {};
    const bool same = ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
                      info.st_size == data.size() && (access != Access::OwnerOnly || (info.st_mode & 077) == 0) &&
                      readAll(path, data.size()) == data;
    if (same)
        return false;
    writeAtomically(path, data, access);
    return true;
}

void writeInPlace(const QString& path, const QByteArray& data) {
    const QByteArray name = QFile::encodeName(path);
    bool created = false;
    UniqueFd fd(::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.isValid() && errno == ENOENT) {
        fd.reset(::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        created = fd.isValid();
    }
    if (!fd.isValid())
        throw FileError(path, errnoText(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw FileError(path, errnoText(errno));
    if (!S_ISREG(info.st_mode))
        throw FileError(path, QStringLiteral("not a regular file"));
    const qint64 oldSize = info.st_size;
    const qint64 newSize = data.size();

    // A file system that takes no reservation is written all the same: what it refuses is undone below.
    if (newSize > oldSize && reserve()(fd.get(), newSize) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
        const int error = errno;
        if (created)
            ::unlink(name.constData());
        throw FileError(path, errnoText(error));
    }
    // Only the bytes the new content covers are written over; they are kept to be put back.
    QByteArray before(qsizetype(std::min(oldSize, newSize)), Qt::Uninitialized);
    if (!readWholeAt(fd.get(), before.data(), before.size()))
        throw FileError(path, errnoText(errno != 0 ? errno : EIO));

    if (writeWholeAt(fd.get(), data.constData(), newSize) && ::ftruncate(fd.get(), newSize) == 0 &&
        ::fdatasync(fd.get()) == 0)
        return;
    const int error = errno != 0 ? errno : EIO;
    if (created) {
        ::unlink(name.constData());
    } else {
        // Putting back bytes where they were takes no new space, so this succeeds where the write did not.
        writeWholeAt(fd.get(), before.constData(), before.size());
        ::ftruncate(fd.get(), oldSize);
        ::fdatasync(fd.get());
    }
    throw FileError(path, errnoText(error));
}

void setMode(const QString& path, unsigned mode) {
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
        throw FileError(path, errnoText(errno));
}

unsigned mode(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        throw FileError(path, errnoText(errno));
    return info.st_mode & 07777;
}

QString homePath() {
    return QDir::homePath();
}

QString expandTilde(const QString& path) {
    if (!path.startsWith(u'~'))
        return path;
    const qsizetype slash = path.indexOf(u'/');
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    if (user.isEmpty())
        return homePath() + rest;
    const passwd* entry = ::getpwnam(user.toLocal8Bit().constData());
    if (!entry)
        return path;
    return QFile::decodeName(entry->pw_dir) + rest;
}

QString joinPath(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString folderKey(const QString& path) {
    return normalizePath(path).normalized(QString::NormalizationForm_C);
}

bool liesInside(const QString& path, const QString& folder) {
    const QString key = folderKey(folder);
    const QString pathKey = folderKey(path);
    // The root folder's key already ends in "/".
    return pathKey != key && pathKey.startsWith(key.endsWith(u'/') ? key : key + u'/');
}

QString normalizePath(const QString& path) {
    QString absolute = expandTilde(path);
    if (!absolute.startsWith(u'/'))
        absolute = QDir::currentPath() + u'/' + absolute;

    // Component by component, each existing prefix resolved through its links: ".." after a link then leads to
    // the parent of the link's target, as the system itself resolves it, and below the first missing component
    // the rest stays as written.
    QString result;
    for (const QString& component : absolute.split(u'/', Qt::SkipEmptyParts)) {
        if (component == u".")
            continue;
        if (component == u"..") {
            result.truncate(std::max<qsizetype>(result.lastIndexOf(u'/'), 0));
            continue;
        }
        result += u'/' + component;
        if (exists(result)) {
            const QString resolved = QFileInfo(result).canonicalFilePath();
            if (!resolved.isEmpty())
                result = resolved == QStringLiteral("/") ? QString() : resolved;
        }
    }
    return result.isEmpty() ? QStringLiteral("/") : result;
}

namespace detail {
void setNoReplaceRename(NoReplaceRename rename) {
    noReplaceRenameSlot() = std::move(rename);
}

void setReserve(Reserve reserve) {
    reserveSlot() = std::move(reserve);
}
} // namespace detail

} // namespace quorvel::files
