/*
 * Both functions leave the measuring to the platform layer; listed paths that overlap are counted
 * once for each listing.
 */
#include "profiles/data/folder_sizes.h"

#include "platform/data_copy.h"

namespace quorvel {

qint64 allocatedSize(const QStringList& paths) {
    qint64 total = 0;
    for (const QString& path : paths)
        total += files::allocatedSizeBelow(path);
    return total;
}

qint64 folderSize(const QString& path) {
    return files::allocatedSizeBelow(path);
}

} // namespace quorvel
