#pragma once

#include "profiles/profile.h"

#include <QList>
#include <QStringList>

namespace quorvel::bench {

// Profiles of these names with folders of their own, stored and saved in the shared store of the current home.
QList<Profile> storeProfiles(const QStringList& names);

} // namespace quorvel::bench
