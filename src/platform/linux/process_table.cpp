/*
 * Picks applications out of one listing in two passes; mapping every pid first lets a parent be
 * found even when it is listed after its child.
 */
#include "platform/linux/process_table.h"

#include <QHash>

namespace quorvel::proc {

QList<ProcessEntry> applicationProcesses(const QList<ProcessEntry>& processes) {
    QHash<qint32, QString> bundleOf;
    for (const ProcessEntry& process : processes)
        bundleOf.insert(process.pid, process.bundlePath);
    QList<ProcessEntry> applications;
    for (const ProcessEntry& process : processes) {
        // An unlisted parent gives an empty path, which matches no bundle, so the process is kept.
        if (process.bundlePath.isEmpty() || bundleOf.value(process.parentPid) == process.bundlePath)
            continue;
        applications.append(process);
    }
    return applications;
}

} // namespace quorvel::proc
