#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <optional>

namespace quorvel {

// The whole content of a regular file, mapped read-only for as long as the object lives, so that large files are
// searched without being copied. Where mapping fails the content is read instead. A file that shrinks while mapped
// is not guarded against: readers here only map files that other programs append to or replace whole.
class MappedFile final {
public:
    // None when the path cannot be opened or is not a regular file (a pipe, socket or device is never read).
    static std::optional<MappedFile> open(const QString& path);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    QByteArrayView bytes() const;

private:
    MappedFile(void* mapping, std::size_t size) : m_mapping(mapping), m_size(size) {}
    explicit MappedFile(QByteArray copy) : m_copy(std::move(copy)) {}
    void unmap() noexcept;

    void* m_mapping = nullptr;
    std::size_t m_size = 0;
    QByteArray m_copy;
};

} // namespace quorvel
