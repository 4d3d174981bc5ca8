#pragma once

#include "platform/unique_fd.h"

#include <QObject>

#include <csignal>
#include <memory>

class QSocketNotifier;

namespace quorvel {

// Turns SIGTERM, SIGINT and SIGHUP (the terminal the app was started from went away) into a signal on the main thread,
// so that a request to end the app from outside takes the same way out as the app's own Quit. The handler itself
// only writes the signal's number to a pipe; everything else happens when the event loop reads it. A SIGHUP that the
// app was started ignoring (nohup) stays ignored. One instance at a time; the former handlers come back when it goes.
class QuitSignals final : public QObject {
    Q_OBJECT

public:
    // Throws Error when the pipe cannot be made.
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

signals:
    // SIGTERM, SIGINT or SIGHUP arrived.
    void quitRequested(int signal);

private:
    void readPending();

    UniqueFd m_readEnd;
    UniqueFd m_writeEnd;
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_formerTerm {};
    struct sigaction m_formerInt {};
    struct sigaction m_formerHup {};
};

} // namespace quorvel
