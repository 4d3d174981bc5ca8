#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

// Reads files through one buffer that it keeps from file to file, for scans over many large files. Copying into a
// reused buffer measured several times faster than mapping each file: setting up and tearing down a file's pages
// costs more than copying them, and fresh memory for each file would cost as much again.
// Only regular files are read; a pipe, socket or device is never opened for reading, so a scan cannot hang on one.
class FileReader final {
public:
    // blockSize is the buffer's starting size; it grows when a file or line needs more.
    explicit FileReader(qsizetype blockSize = 1 << 20) : m_blockSize(blockSize) {}

    // The whole content of the file, valid until the next call; none when it cannot be opened or read, or holds
    // more than maxBytes (refused before the buffer grows for it).
    std::optional<QByteArrayView> readAll(const QString& path, qint64 maxBytes);

    // Hands the file's content to take in consecutive blocks of whole lines, each ending with a line feed but the
    // last when the file does not end with one. A line longer than maxLineBytes is skipped, so the buffer never grows
    // past that, however large the file. False when the file could not be opened or a read failed; the blocks before
    // a failure have been handed over.
    bool readLines(const QString& path, qint64 maxLineBytes, const std::function<void(QByteArrayView)>& take);

private:
    qsizetype m_blockSize;
    QByteArray m_buffer;
};

} // namespace quorvel
