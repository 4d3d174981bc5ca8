#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// Folders that no action deletes or adopts as a profile's own, whatever the profiles say: the top folder of the disk,
// the home folder and every folder holding it, and every folder holding the app's own data (its data folder or the
// Profiles folder, wherever that was moved). Gives the reason to show, or none for any other folder.
std::optional<QString> protectedFolderReason(const QString& folder, const QString& profilesRoot);

} // namespace quorvel
