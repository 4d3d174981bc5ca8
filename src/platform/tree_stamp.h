#pragma once

#include <QString>

namespace quorvel::files {

// One text that tells one state of a folder tree from another without reading any file's content: a digest of the
// relative name, type, mode, size, inode, and modification and change times of every item below the path, and of the
// path itself. An item written, replaced, renamed, added or removed anywhere in the tree changes it, even when the
// writer put an old modification time back (nothing sets a change time back). Links are followed, so what a link
// inside reaches counts as part of the tree (a link that leads back up is stamped once, as such); a dangling link is
// stamped as a link. Empty when nothing can be read at the path.
QString treeStamp(const QString& path);

} // namespace quorvel::files
