#pragma once

#include <QString>

namespace quorvel {

// Starts executable once this process has ended, so a freshly installed build takes over from the running one
// (which holds the single-instance lock until it ends). Throws Error when the waiting helper cannot start.
void relaunchWhenThisProcessEnds(const QString& executable);

} // namespace quorvel
