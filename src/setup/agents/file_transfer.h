#pragma once

#include "setup/agents/setup_kind.h"

#include <QString>

// Bringing agent and command files into a profile. Neither operation ever overwrites a file.
namespace quorvel {

// Copies a file to a destination that must not exist yet; a symbolic link is followed, so the copy is a file of its
// own holding the bytes of the link's target. Throws the file system's error, also for a dangling link.
void copyFileContent(const QString& source, const QString& destination);

// Copies a file into the kind folder of codeDir (created when missing) under its stem and the next free name, always
// ending in ".md", and returns the copy's path. Throws the file system's error.
QString importFile(const QString& source, SetupKind kind, const QString& codeDir);

struct PullCounts {
    int copied = 0;
    int skipped = 0; // something already existed at the target

    friend bool operator==(const PullCounts&, const PullCounts&) = default;
};

// Copies every listed file of one profile's kind folder to the same place in another's, sub-folders mirrored. A file
// that fails to copy is in neither count.
PullCounts pullFiles(SetupKind kind, const QString& fromCodeDir, const QString& toCodeDir);

} // namespace quorvel
