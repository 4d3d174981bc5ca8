#pragma once

#include "platform/unique_fd.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvel {

// A small file that says what work a process has under way, held by that process while the work runs: an exclusive
// lock on it lasts as long as the process keeps the file open, and the system lets go of the lock when the process
// ends, however it ends. Another process can thus tell the record of live work from one that a process left behind.
// Every version of the file is written whole, under a name of its own, and renamed into place already locked, so
// no process ever sees a partial or an unheld record of live work. The file is readable by its owner only.
class HeldFile final {
public:
    // Writes the file at the path and holds it. Throws FileError with the system's text when it cannot.
    static HeldFile create(const QString& path, const QByteArray& data);

    // Takes over a file that no process holds, so that no other process takes it meanwhile. None when another
    // process holds it, when it is not a regular file of this user that only this user may change, or when it cannot
    // be opened.
    static std::optional<HeldFile> take(const QString& path);

    HeldFile(HeldFile&&) noexcept = default;
    HeldFile& operator=(HeldFile&&) noexcept = default;

    const QString& path() const { return m_path; }

    // Replaces the content whole, still held. Throws FileError; the former content then stays.
    void rewrite(const QByteArray& data);

    // The content when it is at most maxBytes long; none when it is longer or cannot be read.
    std::optional<QByteArray> read(qsizetype maxBytes) const;

    // Removes the file and lets go of it. False when it could not be removed; it is let go of all the same.
    bool remove();
    // Removes the file, or where its folder no longer takes changes, writes data over it in place (not whole: a
    // reader may find it cut short); lets go of it either way. False when neither could be done.
    bool removeOrOverwrite(const QByteArray& data);

    // Whether the name is one create and rewrite give a version of a file while it is written.
    static bool isPartial(const QString& fileName);

private:
    HeldFile(QString path, UniqueFd fd) : m_path(std::move(path)), m_fd(std::move(fd)) {}

    QString m_path;
    UniqueFd m_fd;
};

} // namespace quorvel
