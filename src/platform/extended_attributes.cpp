/*
 * Lists and removes extended attributes through the l-variants of the xattr calls, which act on a
 * link itself rather than its target. Both public functions read names as raw bytes first; names()
 * throws when that fails, while clearAll() hands one failure list down through the item and the
 * tree below it, so a single bad entry does not end the work.
 */
#include "platform/extended_attributes.h"

#include "platform/error.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/xattr.h>

namespace quorvel::xattrs {
namespace {

namespace fs = std::filesystem;

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Attribute names as the kernel gives them: bytes, not necessarily UTF-8.
QList<QByteArray> rawNames(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    QByteArray buffer;
    // The list can grow between the size query and the read; ask again until it fits.
    for (;;) {
        const ssize_t size = ::llistxattr(native.constData(), nullptr, 0);
        if (size < 0)
            throw FileError(path, errnoText(errno));
        buffer.resize(size);
        const ssize_t read = ::llistxattr(native.constData(), buffer.data(), buffer.size());
        if (read >= 0) {
            buffer.resize(read);
            break;
        }
        // ERANGE means the list outgrew the buffer since the size query; any other error is final.
        if (errno != ERANGE)
            throw FileError(path, errnoText(errno));
    }
    QList<QByteArray> result;
    // Each name ends in a zero byte, so "user.a\0user.b\0" splits into three pieces, the last one
    // empty.
    for (const QByteArray& name : buffer.split('\0'))
        if (!name.isEmpty())
            result.append(name);
    return result;
}

bool isProtected(const QByteArray& name) {
    return name.startsWith("system.") || name.startsWith("security.");
}

void clearItem(const QString& path, QStringList& failures) {
    QList<QByteArray> attributes;
    try {
        attributes = rawNames(path);
    } catch (const Error& error) {
        failures.append(error.message());
        return;
    }
    const QByteArray native = QFile::encodeName(path);
    // Removal uses the raw bytes, since a name that is not UTF-8 would not survive a round trip
    // through QString.
    for (const QByteArray& name : std::as_const(attributes)) {
        if (isProtected(name))
            continue;
        // ENODATA means the attribute is already gone, which is the result wanted.
        if (::lremovexattr(native.constData(), name.constData()) != 0 && errno != ENODATA)
            failures.append(QStringLiteral("%1: %2: %3").arg(path, QString::fromUtf8(name), errnoText(errno)));
    }
}

void clearTree(const fs::path& folder, QStringList& failures) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        clearItem(QFile::decodeName(it->path().c_str()), failures);
        std::error_code statusError;
        // The entry's own status is asked, so a link to a folder is not entered and cannot lead
        // the walk outside the tree or into a loop.
        if (fs::is_directory(it->symlink_status(statusError)))
            clearTree(it->path(), failures);
    }
    // A listing error ends the loop for this folder only; its remaining entries are skipped and
    // the caller goes on.
    if (ec)
        failures.append(QStringLiteral("%1: %2").arg(QFile::decodeName(folder.c_str()),
                                                     QString::fromLocal8Bit(ec.message().c_str())));
}

} // namespace

QStringList names(const QString& path) {
    QStringList result;
    for (const QByteArray& name : rawNames(path))
        result.append(QString::fromUtf8(name));
    return result;
}

QStringList clearAll(const QString& path, Depth depth) {
    QStringList failures;
    clearItem(path, failures);
    const fs::path root(QFile::encodeName(path).toStdString());
    std::error_code ec;
    if (depth == Depth::Recursive && fs::is_directory(fs::symlink_status(root, ec)))
        clearTree(root, failures);
    return failures;
}

} // namespace quorvel::xattrs
