/*
 * Reads a file for an editor and turns a failed read into a sentence for the user. Both a missing
 * and an unreadable file return no text; only the unreadable one sets the message, so callers must
 * check it.
 */
#include "setup/unreadable_file.h"

#include "platform/file_ops.h"

#include <QFileInfo>

namespace quorvel {

std::optional<QString> readEditableText(const QString& path, std::optional<QString>& unreadable) {
    // Clears a message left from an earlier read.
    unreadable.reset();
    if (!files::exists(path))
        return std::nullopt;
    try {
        return files::readTextFile(path, files::readLimit::text);
    } catch (const files::ReadError& error) {
        unreadable = unreadableFileMessage(path, error);
        return std::nullopt;
    }
}

QString unreadableFileMessage(const QString& path, const files::ReadError& error) {
    const QString name = QFileInfo(path).fileName();
    if (error.kind() == files::ReadError::Kind::notText)
        return QStringLiteral("“%1” couldn't be read as UTF-8 text, so it is left as it is and can't be saved over "
                              "from here.")
            .arg(name);
    // Both values go in with one call, so a "%2" inside a file name is not replaced.
    return QStringLiteral("“%1” couldn't be read (%2), so it is left as it is and can't be saved over from here.")
        .arg(name, error.reason());
}

} // namespace quorvel
