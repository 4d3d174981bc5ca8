#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <climits>
#include <optional>

// Reading the kernel's per-process files under /proc.
namespace quorvel::proc {

struct ProcessStat {
    qint32 pid = 0;
    qint32 parentPid = 0;
    // The one-letter state; 'Z' and 'X' mean the process has ended.
    char state = 0;
    // Start time in clock ticks since boot (field 22).
    quint64 startTime = 0;
    // The kernel's flags for the process (field 9).
    quint32 flags = 0;

    bool hasEnded() const { return state == 'Z' || state == 'X'; }
    // Set from the moment the process begins to exit: it runs none of its own code any more, though it is listed
    // until it is a zombie.
    bool isExiting() const { return (flags & 0x4U) != 0; }
    // Whether this is still the process that started at `start`: its id not passed on, and not ended. A process
    // that is ending loses its executable and its arguments first, and is still there until it is a zombie.
    bool isStill(quint64 start) const { return !hasEnded() && startTime == start; }
};

// The ids of every process, ascending.
QList<qint32> processIds();

// The process's status line; none when the process does not exist.
std::optional<ProcessStat> stat(qint32 pid);
// Whether the process that started at startTime is still there (ProcessStat::isStill): the one test the listing of
// applications and every wait for an application's end share.
bool isRunning(qint32 pid, quint64 startTime);

// The whole content of /proc/<pid>/<name>; none when it cannot be read.
std::optional<QByteArray> readFile(qint32 pid, const char* name);

// The target of the process's "exe" link; none for a process that has ended, a kernel thread, or one that
// belongs to another user.
std::optional<QString> executable(qint32 pid);
// Room for the target of an "exe" link.
using LinkBuffer = std::array<char, PATH_MAX>;
// The same target as the kernel gives it, not decoded, in the buffer: read for every process at every look at the
// process table, so it allocates nothing.
std::optional<QByteArrayView> executableLink(qint32 pid, LinkBuffer& buffer);

// The wall-clock time at which a process with this start time began.
QDateTime launchDate(quint64 startTime);

// Now, in the unit and from the origin of a process's start time: clock ticks since boot.
quint64 ticksSinceBoot();

} // namespace quorvel::proc
