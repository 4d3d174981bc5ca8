#include "forked_child.h"

#include <QThreadPool>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace quorvel::testsupport {

pid_t forkTestChild() {
    QThreadPool::globalInstance()->waitForDone();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        qputenv("QT_NO_GLIB", "1");
    return child;
}

} // namespace quorvel::testsupport
