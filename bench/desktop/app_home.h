#pragma once

#include <QString>

namespace quorvel::bench {

// A home as a user's would be when the app starts: Claude installed (the test fixture) and three profiles.
void prepareAppHome(const QString& home);

} // namespace quorvel::bench
