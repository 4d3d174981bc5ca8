#pragma once

#include <QByteArray>

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <vector>

namespace quorvel::files {

// Copies the contents of one file after another into new, empty files, the way the copy of a whole tree needs it:
// a clone where the file system can make one, else the kernel moves the bytes; the holes of a sparse file stay holes,
// while space a file has set aside (a preallocated log or database) is set aside in the copy as well, so that the
// copy takes what its source takes. What it learns on the way (a file system that cannot clone, the buffer of the
// plain copy) serves every later file, so one instance copies one tree. Errors raise the system's text, naming the
// source when reading it failed and the copy when writing it did.
class FileContentCopy final {
public:
    FileContentCopy() = default;
    FileContentCopy(const FileContentCopy&) = delete;
    FileContentCopy& operator=(const FileContentCopy&) = delete;

    // Copies the file open at in, whose status is info, into the empty file open at out. Both are named for errors.
    void copy(int in, int out, const struct stat& info, const QByteArray& from, const QByteArray& to);

private:
    bool cloned(int in, int out, dev_t device);
    void copyHoldings(int in, int out, const QByteArray& from, const QByteArray& to);
    void copyRange(int in, int out, off_t offset, off_t length, const QByteArray& from, const QByteArray& to);

    std::vector<dev_t> m_unclonable;
    std::unique_ptr<char[]> m_buffer;
};

} // namespace quorvel::files
