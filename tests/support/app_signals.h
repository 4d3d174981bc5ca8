#pragma once

#include "platform/running_application.h"

#include <QList>
#include <QSignalSpy>

namespace quorvel::testsupport {

// The process ids of the applications a workspace's signals carried, in order. The workspace reports every app
// of this user, so tests running side by side see each other's fixture processes: look for your own.
inline QList<qint32> signalledPids(const QSignalSpy& spy) {
    QList<qint32> pids;
    for (const QList<QVariant>& arguments : spy)
        pids.append(arguments.first().value<RunningApplication>().processIdentifier);
    return pids;
}

} // namespace quorvel::testsupport
