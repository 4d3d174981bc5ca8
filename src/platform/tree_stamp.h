#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace quorvel::files {

// One text that tells one state of a folder tree from another without reading any file's content: a digest of the
// relative name, type, mode, size, inode, and modification and change times of every item below the path, and of the
// path itself. An item written, replaced, renamed, added or removed anywhere in the tree changes it, even when the
// writer put an old modification time back (nothing sets a change time back). A link inside is stamped as a link,
// by its own facts and where it leads, never by what it reaches, as a copy of the tree keeps it; the path itself is
// followed when it is a link. Empty when nothing can be read at the path.
QString treeStamp(const QString& path);

// The newest change time of any item of the same tree, links inside taken as links; none when nothing can be read at
// the path. Unlike a modification time, which a writer may set to any time, it is when the item last changed.
std::optional<std::chrono::system_clock::time_point> lastChange(const QString& path);

} // namespace quorvel::files
