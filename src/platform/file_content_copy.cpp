#include "platform/file_content_copy.h"

#include "platform/error.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quorvel::files {
namespace {

constexpr std::size_t bufferSize = std::size_t(1) << 20;
constexpr off_t wholeFile = std::numeric_limits<off_t>::max();

[[noreturn]] void failWith(const QByteArray& path, int error) {
    throw FileError(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(error)));
}

// The file system cannot clone at all, or not between these two: asking again for the next file only costs time.
// Other refusals (EINVAL for two files a file system keeps differently, say) belong to the one file.
bool refusesEveryClone(int error) {
    return error == EOPNOTSUPP || error == ENOTTY || error == EXDEV || error == ENOSYS;
}

} // namespace

// A file whose blocks cover its length holds no holes to keep, so all of it is copied, as cp does: what a
// preallocated file set aside is then set aside in the copy too. Only a file with fewer blocks is searched for data.
void FileContentCopy::copy(int in, int out, const struct stat& info, const QByteArray& from, const QByteArray& to) {
    if (cloned(in, out, info.st_dev))
        return;
    if (qint64(info.st_blocks) * 512 < qint64(info.st_size))
        copyHoldings(in, out, from, to);
    else
        copyRange(in, out, 0, wholeFile, from, to);
}

// The copy lies on one file system throughout, so the source's device tells which pairs have refused.
bool FileContentCopy::cloned(int in, int out, dev_t device) {
    if (std::find(m_unclonable.begin(), m_unclonable.end(), device) != m_unclonable.end())
        return false;
    if (::ioctl(out, FICLONE, in) == 0)
        return true;
    if (refusesEveryClone(errno))
        m_unclonable.push_back(device);
    return false;
}

// Copies only the parts that hold data, so the holes of a sparse file (a disk image, a database) stay holes and take
// no space in the copy.
void FileContentCopy::copyHoldings(int in, int out, const QByteArray& from, const QByteArray& to) {
    for (off_t data = 0;;) {
        data = ::lseek(in, data, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break;
            // A file system that cannot tell holes from data: all of it is data.
            copyRange(in, out, 0, wholeFile, from, to);
            return;
        }
        const off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            failWith(from, errno);
        copyRange(in, out, data, hole - data, from, to);
        data = hole;
    }
    // A hole at the end is the file's length without any data.
    struct stat info {};
    if (::fstat(in, &info) != 0)
        failWith(from, errno);
    if (::ftruncate(out, info.st_size) != 0)
        failWith(to, errno);
}

// Copies length bytes from offset on, at the same offset in the copy; fewer when the source ends sooner.
void FileContentCopy::copyRange(int in, int out, off_t offset, off_t length, const QByteArray& from,
                                const QByteArray& to) {
    off_t left = length;
    while (left > 0) {
        off_t inOffset = offset;
        off_t outOffset = offset;
        const ssize_t copied =
            ::copy_file_range(in, &inOffset, out, &outOffset, std::size_t(std::min<off_t>(left, 1 << 30)), 0);
        if (copied > 0) {
            offset += copied;
            left -= copied;
            continue;
        }
        if (copied == 0)
            return;
        if (errno == EINTR)
            continue;
        // The kernel cannot copy between these two files, or one side failed and its call does not say which: a
        // failed call moved nothing, so reading and writing from where it stopped finishes the copy or tells.
        break;
    }
    if (left > 0 && !m_buffer)
        m_buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    while (left > 0) {
        const ssize_t got = ::pread(in, m_buffer.get(), std::size_t(std::min<off_t>(left, off_t(bufferSize))), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failWith(from, errno);
        if (got == 0)
            return;
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::pwrite(out, m_buffer.get() + written, std::size_t(got - written), offset + written);
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                failWith(to, errno);
            written += put;
        }
        offset += got;
        left -= got;
    }
}

} // namespace quorvel::files
