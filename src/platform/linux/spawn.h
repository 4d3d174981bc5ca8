#pragma once

#include "platform/unique_fd.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// Starting a program that outlives the call and is not tied to this process's terminal or descriptors.
namespace quorvel::proc {

struct SpawnedProcess {
    qint32 pid = 0;
    // Becomes readable when the process ends; invalid when the kernel offers no process descriptors.
    UniqueFd pidfd;
};

// Our own environment without the cleared variables, with the given variables laid over it; names that are empty or
// hold "=" are skipped.
QList<QByteArray> overlaidEnvironment(const QMap<QString, QString>& variables, const QSet<QString>& cleared = {});

// Starts the program with argv[0] set to its path, in a new session, with standard input and output on
// /dev/null, no other descriptors and default signal handling. The caller must reap the child. Throws Error
// with the system's reason when it cannot be started.
SpawnedProcess spawn(const QString& program, const QStringList& arguments, const QList<QByteArray>& environment);

} // namespace quorvel::proc
