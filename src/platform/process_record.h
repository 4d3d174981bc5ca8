#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace quorvel {

// A process's arguments and environment as one record: the argument count (a 32-bit integer in the machine's
// byte order), the executable's path, NUL padding, each argument and each environment entry NUL-terminated, and
// one more NUL. None when the process does not exist, has ended, or may not be inspected.
std::optional<QByteArray> readProcessRecord(qint32 pid);

// Whether the process has begun to exit: it writes nothing of its own any more, though its arguments are gone before it
// is seen to have ended.
bool isExiting(qint32 pid);

// The ids of every process there is, ascending.
QList<qint32> allProcessIds();

} // namespace quorvel
