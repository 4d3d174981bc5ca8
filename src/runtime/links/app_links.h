#pragma once

namespace quorvel {

// The app's own links, which launcher apps and the profile app copies send it.
inline constexpr char appLinkScheme[] = "quorvel";

// Makes this app's running bundle the default handler of its own links unless it already is, so that launchers still
// reach it after it was moved, and lists it in the application menu through the same entry when it runs from an
// Applications folder. Failures are dropped: the previous handler stays.
void claimAppLinks();

} // namespace quorvel
