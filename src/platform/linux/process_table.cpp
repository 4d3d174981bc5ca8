#include "platform/linux/process_table.h"

#include <QFile>
#include <QHash>

namespace quorvel::proc {

std::optional<QString> scriptArgument(const QList<QByteArray>& commandLine) {
    for (qsizetype index = 1; index < commandLine.size(); ++index) {
        if (!commandLine[index].startsWith('-'))
            return QFile::decodeName(commandLine[index]);
    }
    return std::nullopt;
}

QList<ProcessEntry> applicationProcesses(const QList<ProcessEntry>& processes) {
    QHash<qint32, QString> bundleOf;
    for (const ProcessEntry& process : processes)
        bundleOf.insert(process.pid, process.bundlePath);
    QList<ProcessEntry> applications;
    for (const ProcessEntry& process : processes) {
        if (process.bundlePath.isEmpty() || bundleOf.value(process.parentPid) == process.bundlePath)
            continue;
        applications.append(process);
    }
    return applications;
}

} // namespace quorvel::proc
