#pragma once

#include <QString>
#include <QStringList>

// Sizes as the disk counts them: allocated blocks up to each file's end, hidden files included, links not followed
// (a link given as the path is). Measuring never fails: what cannot be read counts 0. Both can take long on big
// folders; run them off the main thread.
namespace quorvel {

// The sum over the paths of everything below each; a path naming a plain file adds 0.
qint64 allocatedSize(const QStringList& paths);

qint64 folderSize(const QString& path);

} // namespace quorvel
