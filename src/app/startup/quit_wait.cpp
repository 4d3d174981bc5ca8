/*
 * Blocks until the pool is idle, polling it so that a notice can be painted meanwhile.
 */
#include "app/startup/quit_wait.h"

#include <QCoreApplication>
#include <QLabel>
#include <QThreadPool>

#include <cstdio>

namespace quorvel {

void waitForWorkThatKeepsDataWhole(QThreadPool& pool) {
    // A zero timeout only asks: with an idle pool the function returns here, without a window or
    // message.
    if (pool.waitForDone(0))
        return;
    const QString text = QStringLiteral("Quorvel is finishing work that keeps your data whole (a profile's copy of "
                                        "Claude being built, or data being copied) and quits when it is done.");
    std::fprintf(stderr, "Quorvel: %s\n", qPrintable(text));
    QLabel notice(text);
    notice.setObjectName(QStringLiteral("quitWaitNotice"));
    notice.setTextFormat(Qt::PlainText);
    notice.setWordWrap(true);
    notice.setMargin(20);
    notice.setWindowTitle(QStringLiteral("Quorvel"));
    notice.setFixedWidth(420);
    notice.show();
    // Each round waits up to 50 ms, then lets the notice handle its events; closing the notice
    // does not end the wait.
    while (!pool.waitForDone(50))
        QCoreApplication::processEvents();
}

} // namespace quorvel
