/*
 * Gives a regular file's content as one view of bytes, whichever way it was obtained. open()
 * checks the opened descriptor rather than the path, then maps the file, or reads it into m_copy
 * when mapping fails. bytes() picks the source by whether m_mapping is set, so at most one of the
 * two holds content.
 */
#include "platform/mapped_file.h"

#include "platform/unique_fd.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quorvel {
namespace {

// The expected size only reserves memory; the loop goes on until read() gives 0, so a file that
// has grown since fstat() is still read to its end.
std::optional<QByteArray> readToEnd(int fd, std::size_t expected) {
    QByteArray content;
    content.reserve(qsizetype(expected));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return content;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        content.append(buffer, n);
    }
}

} // namespace

std::optional<MappedFile> MappedFile::open(const QString& path) {
    // Non-blocking, so that a pipe put in the file's place between a caller's check and this open cannot hang us.
    const UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isValid())
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const auto size = std::size_t(info.st_size);
    // mmap() refuses a length of zero, so an empty file becomes an object without a mapping, whose
    // bytes() is empty.
    if (size == 0)
        return MappedFile(nullptr, 0);
    void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (mapping == MAP_FAILED) {
        std::optional<QByteArray> content = readToEnd(fd.get(), size);
        if (!content)
            return std::nullopt;
        return MappedFile(std::move(*content));
    }
    ::madvise(mapping, size, MADV_SEQUENTIAL);
    // The mapping stays valid after the descriptor is closed, so the object need not keep the file
    // open.
    return MappedFile(mapping, size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_mapping(std::exchange(other.m_mapping, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_copy(std::move(other.m_copy)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        // The old mapping must go before its address and size are overwritten, since munmap()
        // needs both.
        unmap();
        m_mapping = std::exchange(other.m_mapping, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_copy = std::move(other.m_copy);
    }
    return *this;
}

MappedFile::~MappedFile() {
    unmap();
}

QByteArrayView MappedFile::bytes() const {
    if (m_mapping)
        return QByteArrayView(static_cast<const char*>(m_mapping), qsizetype(m_size));
    return QByteArrayView(m_copy);
}

void MappedFile::unmap() noexcept {
    if (m_mapping)
        ::munmap(m_mapping, m_size);
    m_mapping = nullptr;
    m_size = 0;
}

} // namespace quorvel
