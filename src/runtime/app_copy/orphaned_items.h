#pragma once

#include <QList>

namespace quorvel {

struct Profile;

// Removes, at start, the app copies, launchers and launcher menu entries of profiles that are no longer listed: work
// still queued for a profile when it was removed, or a rename's apply that ran after it, may have made them. Only
// items whose recorded identity names a profile are taken, and only when that profile is not among profiles: a copy
// folder named by a short id whose app carries the bundle identifier of that id or that holds no app at all, a
// launcher whose property list names
// the profile, and a menu entry whose id is a launcher's. Anything else is left alone; failures are ignored.
void removeItemsOfNoProfile(const QList<Profile>& profiles);

} // namespace quorvel
