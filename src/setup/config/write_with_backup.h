#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// Where the first version of a config file is kept: "<file name>.quorvel-bak" beside it.
QString backupPath(const QString& path);

// Whether a write may go ahead when the file's first version cannot be kept: a courtesy to a save of one's own file,
// required where the user was told the file is kept (a replace, a removal).
enum class Backup { courtesy, required };

// Writes the text as UTF-8, atomically, creating the missing folders. The first write that finds the file present
// and no backup beside it first copies the file to its backup, which is never refreshed afterwards; a failed backup
// copy stops a write that requires it, with an Error saying so and the file left as it is, and not a courtesy one. The
// backup of a symbolic link is a regular file holding the bytes of its target, and the write replaces the target,
// leaving the link in place. A file the write creates is readable by its owner only, as Claude's config files hold
// tokens. A file whose folder (a link's target's folder, say a read-only dotfiles folder) refuses the temporary file of
// an atomic write, while the file itself may be written, is written in place once a backup of it exists; without one
// the error says the folder is what refuses. Throws the file system's error when the folder or the file cannot be
// written.
void writeWithBackup(const QString& text, const QString& path, Backup backup = Backup::courtesy);

// The reason an atomic write of the file fails when its folder is to blame: the folder of the file (of a link's
// target) does not let this process create files while the file itself is writable. None for any other case.
std::optional<QString> folderRefusal(const QString& path);

} // namespace quorvel
