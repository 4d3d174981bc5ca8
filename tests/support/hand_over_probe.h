#pragma once

#include "services/single_instance/single_instance.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

namespace quorvel::testsupport {

// The running app's side of the one-instance socket, listening on this thread's event loop as the app's does, and a
// later start that hands a link to it. A hand-over is answered only while the event loop runs: one that is answered
// shows that nothing holds the thread.
class HandOverProbe final {
public:
    HandOverProbe()
        : m_folder(QStringLiteral("/tmp/quorvel-probe-XXXXXX")),
          m_running(m_folder.path() + QStringLiteral("/s"), m_folder.path() + QStringLiteral("/s.lock")),
          m_received(&m_running, &SingleInstance::argumentsReceived) {
        m_running.claim();
        m_running.startTakingHandOvers();
    }

    // Hands the link over from a later start and waits for how that ended: true when it was delivered.
    bool handOver(const QString& link) {
        SingleInstance later(m_folder.path() + QStringLiteral("/s"), m_folder.path() + QStringLiteral("/s.lock"));
        QSignalSpy ended(&later, &SingleInstance::handOverEnded);
        later.handOver({link});
        if (!ended.wait(SingleInstance::handOverTimeoutMs * 4) && ended.isEmpty())
            return false;
        return ended.first().first().value<SingleInstance::HandOverEnd>() == SingleInstance::HandOverEnd::delivered;
    }

    // The running side, for a test that wires its links on.
    SingleInstance& running() { return m_running; }

    // The links the running side took, in their order.
    QStringList received() const {
        QStringList all;
        for (const QList<QVariant>& arguments : m_received)
            all += arguments.first().toStringList();
        return all;
    }

private:
    QTemporaryDir m_folder;
    SingleInstance m_running;
    QSignalSpy m_received;
};

} // namespace quorvel::testsupport
