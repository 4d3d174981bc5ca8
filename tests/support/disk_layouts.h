#pragma once

#include <QList>
#include <QString>

// Files that take their disk space in the different ways apps' data files do, for checking that a copy and the
// measures of progress treat them alike.
namespace quorvel::testsupport {

enum class DiskLayout {
    written,               // every byte written
    sparse,                // a long length with a little data at the start and in the middle: holes between
    preallocated,          // space set aside for its whole length, nothing written yet
    partlyWritten,         // space set aside for its whole length, the start written
    preallocatedBeyondEnd, // written, with space set aside past its end
};

struct LayoutCase {
    const char* what;
    DiskLayout layout;
};

// Every layout, named for messages.
QList<LayoutCase> allDiskLayouts();

// Writes a file of the layout at the path, its folder made as needed. False when the file system cannot set space
// aside or keep holes, so that the layout cannot be made here.
bool writeWithLayout(const QString& path, DiskLayout layout);

} // namespace quorvel::testsupport
