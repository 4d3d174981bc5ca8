#pragma once

#include <QString>

#include <optional>

namespace quorvel {

namespace files {
class ReadError;
}

// The text an editor reads: none for a missing file; the file's text; or, in unreadable, why the editor shows it
// empty and never saves over it, in the reason the read gave ("Permission denied" is not a question of encoding).
std::optional<QString> readEditableText(const QString& path, std::optional<QString>& unreadable);

// The sentence for a file the editors leave alone, naming it by its file name.
QString unreadableFileMessage(const QString& path, const files::ReadError& error);

} // namespace quorvel
