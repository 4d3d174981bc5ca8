#include "forked_child.h"

#include "hang_deadline.h"

#include "platform/background.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace quorvel::testsupport {
namespace {

// Whether a thread of the pool is still there. A thread the pool has joined has finished its work but not yet ended:
// the system and the sanitizers still tear it down, and a lock of the allocator it holds meanwhile would be held for
// good in a child forked then.
bool poolThreadsLeft() {
    const QString tasks = QStringLiteral("/proc/self/task");
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks + u'/' + task + QStringLiteral("/comm"));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)")
            return true;
    }
    return false;
}

} // namespace

pid_t forkTestChild() {
    QThreadPool::globalInstance()->waitForDone();
    abandonablePool().waitForDone();
    const QDeadlineTimer deadline(hangDeadlineMs);
    while (poolThreadsLeft()) {
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "The thread pool's threads had not ended " << hangDeadlineMs
                          << " ms after their last task";
            break;
        }
        ::usleep(1000);
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        qputenv("QT_NO_GLIB", "1");
    return child;
}

} // namespace quorvel::testsupport
