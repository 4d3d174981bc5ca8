#include "platform/file_reader.h"

#include "platform/file_ops.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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

std::optional<QByteArrayView> FileReader::readAll(const QString& path) {
    const UniqueFd fd = files::openRegularFile(path);
    if (!fd.isValid())
        return std::nullopt;
    qsizetype filled = 0;
    for (;;) {
        if (filled == m_buffer.size())
            m_buffer.resize(std::max(m_blockSize, m_buffer.size() * 2));
        const qsizetype n = readSome(fd.get(), m_buffer.data() + filled, m_buffer.size() - filled);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return QByteArrayView(m_buffer.constData(), filled);
        filled += n;
    }
}

bool FileReader::readLines(const QString& path, const std::function<void(QByteArrayView)>& take) {
    const UniqueFd fd = files::openRegularFile(path);
    if (!fd.isValid())
        return false;
    // The start of a line whose end has not been read yet.
    qsizetype kept = 0;
    for (;;) {
        if (kept == m_buffer.size())
            m_buffer.resize(std::max(m_blockSize, m_buffer.size() * 2));
        const qsizetype n = readSome(fd.get(), m_buffer.data() + kept, m_buffer.size() - kept);
        if (n < 0)
            return false;
        if (n == 0) {
            if (kept > 0)
                take(QByteArrayView(m_buffer.constData(), kept));
            return true;
        }
        const char* const start = m_buffer.constData();
        const auto* lastFeed = static_cast<const char*>(::memrchr(start + kept, '\n', std::size_t(n)));
        if (!lastFeed) {
            kept += n;
            continue;
        }
        const qsizetype whole = lastFeed - start + 1;
        take(QByteArrayView(start, whole));
        kept = kept + n - whole;
        std::memmove(m_buffer.data(), m_buffer.constData() + whole, std::size_t(kept));
    }
}

} // namespace quorvel
