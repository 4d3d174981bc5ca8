#pragma once

#include <QString>

namespace quorvel::files {

// Moves an item to the desktop's Trash as the freedesktop Trash lays it out: the item goes into the Trash's "files"
// folder, and "info/<name>.trashinfo" records where it came from (URL-escaped) and when. An item on the file system
// of the user's data folder goes to the home Trash, one on another file system to the ".Trash-<uid>" folder at that
// file system's top, so the move is always a rename and takes no time whatever the item's size. Throws, moving
// nothing, when the Trash cannot be written or the item cannot be moved.
void moveToTrash(const QString& path);

} // namespace quorvel::files
