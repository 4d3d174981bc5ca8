/*
 * Creates files whose length and allocated space differ in chosen ways, through one descriptor per
 * file. Each layout is made with plain writes, fallocate or ftruncate; where space is set aside or
 * holes are left, the block count is then checked, because a file system may accept the call and
 * still lay the file out differently. Failing writes and status calls throw, while a layout that
 * does not come about gives false, so a test can tell the two apart.
 */
#include "disk_layouts.h"

#include "platform/unique_fd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::testsupport {
namespace {

constexpr off_t mebibyte = 1024 * 1024;

// A short write counts as a failure too.
void writeAt(int fd, off_t offset, qsizetype length, char fill) {
    const QByteArray bytes(length, fill);
    if (::pwrite(fd, bytes.constData(), std::size_t(bytes.size()), offset) != bytes.size())
        throw std::runtime_error("cannot write a test file");
}

off_t allocated(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw std::runtime_error("cannot read a test file's status");
    // st_blocks counts units of 512 bytes, whatever the file system's own block size.
    return off_t(info.st_blocks) * 512;
}

// fallocate as posix_fallocate would not do it: a file system without it refuses instead of getting zeros written.
bool setAside(int fd, int mode, off_t length) {
    return ::fallocate(fd, mode, 0, length) == 0 && allocated(fd) >= length;
}

} // namespace

QList<LayoutCase> allDiskLayouts() {
    return {
        {"written", DiskLayout::written},
        {"sparse", DiskLayout::sparse},
        {"preallocated", DiskLayout::preallocated},
        {"partly written", DiskLayout::partlyWritten},
        {"preallocated beyond its end", DiskLayout::preallocatedBeyondEnd},
    };
}

bool writeWithLayout(const QString& path, DiskLayout layout) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // O_TRUNC drops the space of an earlier file at this path, which would otherwise distort the
    // block counts.
    const UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd.isValid())
        throw std::runtime_error("cannot create " + path.toStdString());
    switch (layout) {
    case DiskLayout::written:
        writeAt(fd.get(), 0, 300000, 'w');
        return true;
    case DiskLayout::sparse:
        writeAt(fd.get(), 0, 8192, 'a');
        writeAt(fd.get(), 2 * mebibyte, 4096, 'b');
        // Lengthening writes nothing, so the end from 2 MiB + 4096 to 4 MiB is a hole as well.
        if (::ftruncate(fd.get(), 4 * mebibyte) != 0)
            throw std::runtime_error("cannot lengthen " + path.toStdString());
        // Only 12 KiB were written; a file system without holes would use about 4 MiB.
        return allocated(fd.get()) < mebibyte;
    case DiskLayout::preallocated:
        return setAside(fd.get(), 0, 2 * mebibyte);
    case DiskLayout::partlyWritten:
        if (!setAside(fd.get(), 0, 2 * mebibyte))
            return false;
        // These bytes fall inside the space already set aside, so the length stays 2 MiB.
        writeAt(fd.get(), 0, 10000, 'p');
        return true;
    case DiskLayout::preallocatedBeyondEnd:
        writeAt(fd.get(), 0, 10000, 'e');
        // With FALLOC_FL_KEEP_SIZE the length stays 10000 although 1 MiB is allocated.
        return setAside(fd.get(), FALLOC_FL_KEEP_SIZE, mebibyte);
    }
    return false;
}

} // namespace quorvel::testsupport
