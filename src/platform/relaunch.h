#pragma once

#include <QString>
#include <QtGlobal>

namespace quorvel {

// Starts executable once this process has ended, so a freshly installed build takes over from the running one
// (which holds the single-instance lock until it ends). Throws Error when the waiting helper cannot start.
void relaunchWhenThisProcessEnds(const QString& executable);

// The same for any process: starts executable once the process with that id is gone or a zombie.
void startWhenProcessEnds(qint64 pid, const QString& executable);

} // namespace quorvel
