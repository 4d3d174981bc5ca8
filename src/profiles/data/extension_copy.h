#pragma once

#include <QString>

namespace quorvel {

struct Profile;

// Copies the Claude Desktop extensions ("Claude Extensions", its blocklist and, last, its list of installations)
// into a profile that has none installed. An extensions folder the target already has keeps what is in it and gets
// the extensions it lacks. The list of installations is copied only after the extensions themselves, so a target
// never lists extensions it does not have; a failed copy is reported and leaves the target as it was. Gives the
// message to show.
QString copyExtensions(const Profile& source, const Profile& target);

} // namespace quorvel
