#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace quorvel {

// A snapshot of one running application. Its identity is the process id together with the process's start time,
// so a process id the system hands to a new process never matches an old snapshot.
struct RunningApplication {
    qint32 processIdentifier = 0;
    // The process's start, in clock ticks since boot.
    quint64 startTime = 0;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> bundleURL;
    // The program of the bundle the process runs: its executable, or the script its interpreter runs; none when not
    // known.
    std::optional<QString> executableURL;
    std::optional<QDateTime> launchDate;

    bool sameProcess(const RunningApplication& other) const {
        return processIdentifier == other.processIdentifier && startTime == other.startTime;
    }
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::RunningApplication)
