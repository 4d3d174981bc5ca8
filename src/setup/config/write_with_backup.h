#pragma once

#include <QString>

namespace quorvel {

// Where the first version of a config file is kept: "<file name>.quorvel-bak" beside it.
QString backupPath(const QString& path);

// Writes the text as UTF-8, atomically, creating the missing folders. The first write that finds the file present
// and no backup beside it first copies the file to its backup, which is never refreshed afterwards; a failed backup
// copy does not stop the write. The backup of a symbolic link is a regular file holding the bytes of its target,
// and the write replaces the target, leaving the link in place. A file the write creates is readable by its owner only,
// as Claude's config files hold tokens. Throws the file system's error when the folder or the file cannot be written.
void writeWithBackup(const QString& text, const QString& path);

} // namespace quorvel
