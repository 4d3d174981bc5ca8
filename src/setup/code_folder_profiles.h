#pragma once

#include "profiles/profile.h"

#include <QList>

namespace quorvel {

// The profiles, in their order, whose Claude Code folder is not the given profile's: the profile itself and every
// profile that shares its folder (through "~", a link or another spelling) are left out. The setup editors copy
// to and pull from these.
QList<Profile> profilesWithOtherCodeFolder(const QList<Profile>& profiles, const Profile& own);

} // namespace quorvel
