#pragma once

#include <QStringList>

namespace quorvel {

struct Profile;

// The profile's tiles in the Dock: its app copy while the Dock has a tile for it, then its launcher's tiles
// (launcherTiles), also one whose launcher is gone, so that it can be taken out. Reads the Dock's list on every call.
QStringList dockEntries(const Profile& profile);

} // namespace quorvel
