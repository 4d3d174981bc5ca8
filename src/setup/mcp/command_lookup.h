#pragma once

#include <QString>

namespace quorvel {

// Whether a program started from the desktop, which does not inherit the user's shell PATH, would find the command:
// a path (with "/", "~" expanded) is tested as it stands; a bare name is looked for in the system's and the user's
// usual tool folders and in the node version managers' folders under the home folder. Probes afresh on every call.
bool commandExists(const QString& command);

} // namespace quorvel
