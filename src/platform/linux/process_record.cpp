#include "platform/process_record.h"

#include "platform/linux/proc_files.h"

#include <QFile>

#include <cstring>

namespace quorvel {
namespace {

// Every string of a NUL-separated block, each ending in NUL (a last string cut short gets its NUL back).
QByteArray terminated(QByteArray block) {
    if (!block.isEmpty() && !block.endsWith('\0'))
        block.append('\0');
    return block;
}

} // namespace

std::optional<QByteArray> readProcessRecord(qint32 pid) {
    // A process that has ended (or a kernel thread) has no command line left.
    const auto commandLine = proc::readFile(pid, "cmdline");
    if (!commandLine || commandLine->isEmpty())
        return std::nullopt;
    const auto environment = proc::readFile(pid, "environ");
    if (!environment)
        return std::nullopt;
    const QByteArray arguments = terminated(*commandLine);
    const qint32 count = qint32(arguments.count('\0'));

    QByteArray record(sizeof count, '\0');
    std::memcpy(record.data(), &count, sizeof count);
    record.append(QFile::encodeName(proc::executable(pid).value_or(QString())));
    // The executable's path is padded to a word boundary, as the arguments that follow it are aligned.
    record.append('\0');
    while (record.size() % sizeof(void*) != 0)
        record.append('\0');
    record.append(arguments);
    record.append(terminated(*environment));
    record.append('\0');
    return record;
}

bool isExiting(qint32 pid) {
    const std::optional<proc::ProcessStat> status = proc::stat(pid);
    return status && status->isExiting();
}

QList<qint32> allProcessIds() {
    return proc::processIds();
}

} // namespace quorvel
