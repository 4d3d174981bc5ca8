#pragma once

#include <QString>

namespace quorvel {

// Where this app itself lives: the "X.app" bundle around the executable when it runs from one, else the
// executable's own path.
QString mainBundlePath();

// The information property list of this app: "Contents/Info.plist" of its bundle; for a development build, whose
// executable lies outside the bundle, the one the build writes into "Quorvel.app" beside the executable's folder.
QString mainBundleInfoPath();

} // namespace quorvel
