#pragma once

#include "platform/file_ops.h"

#include <QString>

#include <functional>

namespace quorvel::files {

// Copies a file or folder tree that an app keeps its data in to a destination that must not exist yet, and that
// must not lie inside the source. A link given as the source is followed unless told otherwise, so the copy never
// shares storage with the original; links inside are copied as links, dangling ones included. Sockets, pipes and device
// files inside are left out: they belong to a running process and mean nothing in a copy. Permission bits and
// modification times are kept, folders' only once the whole tree is copied; file contents are cloned where the file
// system can, and otherwise copied so that holes stay holes and preallocated space is set aside in the copy as well:
// a copy takes the disk space its source takes. An entry removed after its folder was
// listed is left out. On failure whatever the copy made at the destination is removed (nothing another process put
// there) and the system's text for the failure is raised, naming the file that failed: the copy for a failed write.
// CopyModes::ownerWritable adds owner write to every file and folder of the copy: a copy of a tree installed
// read-only that is the user's own to change.
enum class CopyModes { source, ownerWritable };
void copyDataItem(const QString& source, const QString& destination, Links links = Links::Follow,
                  CopyModes modes = CopyModes::source);

namespace detail {
// Called with the path of each item a data copy has made, on the copying thread; an empty function removes it. Tests
// write into a copy with it as another program would while the copy is made.
void setItemMadeHook(std::function<void(const QString& path)> hook);
} // namespace detail

// Removes a copy the app made, or the part of one a failure left, read-only folders inside included (a finished copy
// has its source's folder modes). True when nothing is left at the path.
bool tryRemoveDataCopy(const QString& path);

// Removes an item for good with everything in it, read-only folders inside included. A link is removed, not what it
// points to. When permissions keep any of it from being removed (a folder of another user's inside, say), nothing is
// changed and the error names the first such item; any other failure raises the system's text for it.
void removeWholeItem(const QString& path);
// Raises what removeWholeItem would refuse the item with for its permissions, and changes nothing: so that the user
// learns it before confirming the removal.
void checkWholeItemRemovable(const QString& path);

// The summed allocated size, in bytes, of everything below the path, links not followed and folders counting 0, and
// space set aside past a file's end left out. The item at the path itself is not measured, so a plain file gives 0;
// so does a path that cannot be read.
qint64 allocatedSizeBelow(const QString& path);

} // namespace quorvel::files
