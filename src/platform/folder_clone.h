#pragma once

#include <QString>

namespace quorvel::files {

// Makes a copy-on-write clone of a file or folder tree (links as links, permission bits kept) at a destination
// that must not exist yet. Throws when the file system cannot clone; nothing is left at the destination then, so
// the caller can fall back to a plain copy.
void cloneItem(const QString& source, const QString& destination);

} // namespace quorvel::files
