#pragma once

#include <QList>

namespace quorvel {

struct Profile;

// Puts right, at start, what a launcher write cut off between its steps left behind: its staging folders are
// removed, and a profile left with two launchers, with a launcher or menu entry of another name than the profile's
// (a rename cut off before its launcher write), or with a menu entry that does not name its launcher, has its
// launcher written once more, which leaves one launcher and its entry. A write that fails leaves things as they were
// for the profile's next apply. The profiles' Dock tiles follow at the engine's first label refresh.
void repairLaunchers(const QList<Profile>& profiles);

} // namespace quorvel
