#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// Which item a path names, as its file system knows it: the numbers stay with the item wherever it is renamed to
// within that file system, and no other item has them while it exists. They prove that an item is one noted
// earlier, where its path alone could name something put there since.
struct ItemIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const ItemIdentity&, const ItemIdentity&) = default;
};

// The identity of the item at the path itself (a final symbolic link is not followed); none when nothing is there.
std::optional<ItemIdentity> itemIdentity(const QString& path);

// Whether the path names a folder itself, not a link to one.
bool isRealFolder(const QString& path);

} // namespace quorvel
