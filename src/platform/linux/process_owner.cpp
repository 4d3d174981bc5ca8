#include "platform/process_owner.h"

#include "platform/linux/proc_files.h"

#include <optional>
#include <unistd.h>

namespace quorvel {
namespace {

// The real user id from the "Uid:" line of /proc/<pid>/status. The kernel escapes line breaks in the process's
// name, so no line of the name can pass for that line.
std::optional<uid_t> realUserId(qint32 pid) {
    const std::optional<QByteArray> status = proc::readFile(pid, "status");
    if (!status)
        return std::nullopt;
    for (const QByteArray& line : status->split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
        bool ok = false;
        const uint id = ids.value(0).toUInt(&ok);
        return ok ? std::optional<uid_t>(uid_t(id)) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

bool runsAsThisUser(const RunningApplication& app) {
    const std::optional<uid_t> owner = realUserId(app.processIdentifier);
    // Read after the owner: while that process is still there, its id has not passed on, so the owner was its own.
    return owner == ::geteuid() && proc::isRunning(app.processIdentifier, app.startTime);
}

} // namespace quorvel
