#pragma once

#include <QStringList>

namespace quorvel {

struct Profile;

// The profile's tiles in the Dock: its app copy, then its launcher app under the current name, each only while the
// Dock has a tile for it. Reads the Dock's list on every call.
QStringList dockEntries(const Profile& profile);

} // namespace quorvel
