#pragma once

#include <QString>

namespace quorvel {

// Where this app itself lives: the "X.app" bundle around the executable when it runs from one, else the
// executable's own path.
QString mainBundlePath();

} // namespace quorvel
