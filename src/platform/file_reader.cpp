/*
 * Both readers fill one member buffer through readSome and hand out views into it, not copies.
 * readAll gathers the whole file before it answers; readLines passes on the finished lines after
 * each read and carries the unfinished rest to the front. That move overwrites the view, so take
 * must be done with it when it returns and must not call the same reader.
 */
#include "platform/file_reader.h"

#include "platform/file_ops.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

qsizetype readSome(int fd, char* into, qsizetype size) {
    for (;;) {
        const ssize_t n = ::read(fd, into, std::size_t(size));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace

std::optional<QByteArrayView> FileReader::readAll(const QString& path, qint64 maxBytes) {
    const UniqueFd fd = files::openRegularFile(path);
    struct stat info {};
    // The size is only a first check, since a file can grow while it is read; the loop counts
    // again.
    if (!fd.isValid() || ::fstat(fd.get(), &info) != 0 || info.st_size > maxBytes)
        return std::nullopt;
    qsizetype filled = 0;
    for (;;) {
        // The extra byte tells a file of exactly maxBytes from a larger one. With 1 MiB blocks and
        // a limit of 16000000 the buffer grows through 1, 2, 4 and 8 MiB to 16000001 bytes.
        if (filled == m_buffer.size())
            m_buffer.resize(qsizetype(std::min<qint64>(std::max(m_blockSize, m_buffer.size() * 2), maxBytes + 1)));
        const qsizetype n = readSome(fd.get(), m_buffer.data() + filled, m_buffer.size() - filled);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return QByteArrayView(m_buffer.constData(), filled);
        filled += n;
        // The file grew past its limit while it was read.
        if (filled > maxBytes)
            return std::nullopt;
    }
}

bool FileReader::readLines(const QString& path, qint64 maxLineBytes, const std::function<void(QByteArrayView)>& take) {
    const UniqueFd fd = files::openRegularFile(path);
    if (!fd.isValid())
        return false;
    // The start of a line whose end has not been read yet.
    qsizetype kept = 0;
    // Inside a line too long to keep: its bytes are dropped up to its line feed.
    bool skipping = false;
    for (;;) {
        if (kept == m_buffer.size())
            m_buffer.resize(qsizetype(std::min<qint64>(std::max(m_blockSize, m_buffer.size() * 2), maxLineBytes + 1)));
        const qsizetype n = readSome(fd.get(), m_buffer.data() + kept, m_buffer.size() - kept);
        if (n < 0)
            return false;
        if (n == 0) {
            if (kept > 0 && !skipping)
                take(QByteArrayView(m_buffer.constData(), kept));
            return true;
        }
        const char* const start = m_buffer.constData();
        const qsizetype end = kept + n;
        // The first byte not handed over or dropped yet.
        qsizetype begin = 0;
        if (skipping) {
            const auto* feed = static_cast<const char*>(std::memchr(start, '\n', std::size_t(n)));
            if (!feed)
                continue;
            skipping = false;
            begin = feed - start + 1;
        }
        // Kept bytes hold no line feed, so only new ones are searched. With "ab" kept and
        // "c\nde\nf" read, whole is 7: "abc\nde\n" is handed over and "f" moves to the front.
        const qsizetype from = std::max(begin, kept);
        const auto* lastFeed = static_cast<const char*>(::memrchr(start + from, '\n', std::size_t(end - from)));
        const qsizetype whole = lastFeed ? lastFeed - start + 1 : begin;
        if (whole > begin)
            take(QByteArrayView(start + begin, whole - begin));
        kept = end - whole;
        std::memmove(m_buffer.data(), m_buffer.constData() + whole, std::size_t(kept));
        if (kept > maxLineBytes) {
            skipping = true;
            kept = 0;
        }
    }
}

} // namespace quorvel
