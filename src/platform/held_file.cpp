#include "platform/held_file.h"

#include "platform/error.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

constexpr char partialMark[] = ".partial-";

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool writeWhole(int fd, const QByteArray& data) {
    for (qsizetype written = 0; written < data.size();) {
        const ssize_t put = ::write(fd, data.constData() + written, std::size_t(data.size() - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        written += put;
    }
    return true;
}

// A name beside the file that no other version takes: ".<name>.partial-<random>".
QString partialPath(const QString& path) {
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/.") + info.fileName() + QLatin1String(partialMark) +
           QString::number(QRandomGenerator::system()->generate64(), 16);
}

// Writes a new version beside the path, locked before anything is in it, and renames it into place. Gives the held
// descriptor of the new version.
UniqueFd writeHeldVersion(const QString& path, const QByteArray& data) {
    const QString partial = partialPath(path);
    const QByteArray partialName = QFile::encodeName(partial);
    UniqueFd fd(::open(partialName.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.isValid())
        throw FileError(path, errnoText(errno));
    const auto fail = [&](int error) {
        ::unlink(partialName.constData());
        throw FileError(path, errnoText(error));
    };
    if (::flock(fd.get(), LOCK_EX) != 0)
        fail(errno);
    if (!writeWhole(fd.get(), data))
        fail(errno == 0 ? EIO : errno);
    // On disk before its name says it is, so that a crash of the machine never leaves an empty record.
    if (::fsync(fd.get()) != 0)
        fail(errno);
    if (::rename(partialName.constData(), QFile::encodeName(path).constData()) != 0)
        fail(errno);
    const UniqueFd folder(
        ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.isValid())
        ::fsync(folder.get());
    return fd;
}

} // namespace

HeldFile HeldFile::create(const QString& path, const QByteArray& data) {
    return HeldFile(path, writeHeldVersion(path, data));
}

std::optional<HeldFile> HeldFile::take(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Not blocking: a pipe put in the record's place must not stall the start.
    UniqueFd fd(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isValid())
        return std::nullopt;
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid() ||
        (opened.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return std::nullopt;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    // The holder may have removed or replaced the file between the open and the lock: what was locked must still be
    // what the name gives.
    struct stat named {};
    if (::lstat(name.constData(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return std::nullopt;
    return HeldFile(path, std::move(fd));
}

void HeldFile::rewrite(const QByteArray& data) {
    // The former version is let go of only once the new one holds the name.
    m_fd = writeHeldVersion(m_path, data);
}

std::optional<QByteArray> HeldFile::read(qsizetype maxBytes) const {
    QByteArray data(maxBytes + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < data.size()) {
        const ssize_t read = ::pread(m_fd.get(), data.data() + got, std::size_t(data.size() - got), off_t(got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        got += read;
    }
    if (got > maxBytes)
        return std::nullopt;
    data.truncate(got);
    return data;
}

bool HeldFile::remove() {
    const bool removed = ::unlink(QFile::encodeName(m_path).constData()) == 0 || errno == ENOENT;
    m_fd.reset();
    return removed;
}

bool HeldFile::removeOrOverwrite(const QByteArray& data) {
    const QByteArray name = QFile::encodeName(m_path);
    if (::unlink(name.constData()) == 0 || errno == ENOENT) {
        m_fd.reset();
        return true;
    }
    // Written while still held, through a descriptor of the very file this one holds.
    const UniqueFd fd(::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    struct stat held {};
    const bool same = fd.isValid() && ::fstat(fd.get(), &opened) == 0 && ::fstat(m_fd.get(), &held) == 0 &&
                      opened.st_dev == held.st_dev && opened.st_ino == held.st_ino;
    const bool written = same && ::ftruncate(fd.get(), 0) == 0 && writeWhole(fd.get(), data) && ::fsync(fd.get()) == 0;
    m_fd.reset();
    return written;
}

bool HeldFile::isPartial(const QString& fileName) {
    return fileName.startsWith(u'.') && fileName.contains(QLatin1String(partialMark));
}

} // namespace quorvel
