#pragma once

#include <QString>

namespace quorvel::files {

// Makes a copy-on-write clone of a file or folder tree (links as links, permission bits kept) at a destination that
// must not exist yet, as the current user's own: every file and folder made also gets owner write, so that a tree
// installed read-only gives a clone its owner can change and delete. Throws, naming the path that failed (the source
// or the clone) with the system's reason, when the file system cannot clone; nothing is left at the destination then,
// so the caller can fall back to a plain copy.
void cloneItem(const QString& source, const QString& destination);

} // namespace quorvel::files
