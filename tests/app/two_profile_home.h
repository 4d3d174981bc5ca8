#pragma once

#include "profiles/profile.h"

#include <QList>

namespace quorvel::testsupport {

// The test home of a user with two profiles ("Work" and "Home") and the fixture Claude installed, per-profile icons
// off and the first-open explanation already seen; whether the profiles quit with the app is the test's choice.
QList<Profile> prepareTwoProfileHome(bool quitProfilesWithApp);

} // namespace quorvel::testsupport
