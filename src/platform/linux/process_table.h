#pragma once

#include <QList>
#include <QString>

// Which processes are applications: the rules applied to one listing of the process table.
namespace quorvel::proc {

struct ProcessEntry {
    qint32 pid = 0;
    qint32 parentPid = 0;
    // The bundle the process runs from; empty when none.
    QString bundlePath;
};

// The processes that run from a bundle, leaving out helpers: those whose parent runs from the same bundle.
QList<ProcessEntry> applicationProcesses(const QList<ProcessEntry>& processes);

} // namespace quorvel::proc
