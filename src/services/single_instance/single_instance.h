#pragma once

#include "platform/instance_lock.h"
#include "platform/unique_fd.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace quorvel {

// One running instance of the app per user. The first start holds a lock and, once it can answer, listens on a local
// socket; a later start hands its arguments (the app's links) to it and ends. The lock lies beside the data it guards,
// so two starts with different runtime folders still find each other: the running instance notes in the lock file where
// it listens, and a later start hands over there. Both sides check that the process at the other end belongs to the
// same user, so links never reach or come from another user's process. A socket left behind by an instance that crashed
// is replaced.
//
// An instance that is still starting takes no hand-overs yet: a start meanwhile waits until it does, however long the
// start takes. An instance that quits stops taking hand-overs at once but keeps the lock until its background work has
// ended. A start meanwhile waits for it to end and then runs as the app in its place, with its own links.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // How a later start's hand-over ended.
    enum class HandOverEnd {
        // The running instance took the arguments.
        delivered,
        // It could not be reached, or did not take them within handOverTimeoutMs.
        unanswered,
        // It was quitting and had not ended by the end of the wait.
        stillQuitting,
        // It was quitting and has ended: this start holds the lock now, and claim() makes it the running instance.
        tookOver,
    };
    Q_ENUM(HandOverEnd)

    // "quorvel.sock" in this user's runtime folder.
    static QString defaultSocketPath();
    // "quorvel.lock" in the app's data folder.
    static QString defaultLockPath();

    // How long a later start waits for the running instance to answer.
    static constexpr int handOverTimeoutMs = 5000;
    // How long a later start waits for an instance that is quitting to end: what it still does in the background
    // (a copy of Claude being built) may take minutes on a slow disk.
    static constexpr int defaultQuitWaitMs = 5 * 60 * 1000;

    // The lock file's folder is made, owner-only, when missing.
    SingleInstance(QString socketPath, QString lockPath, int quitWaitMs = defaultQuitWaitMs, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the running instance and holds the socket's address, where later starts are
    // refused and look again until startTakingHandOvers(); false when another instance of this user runs. After a
    // hand-over that ended with tookOver, the lock is held already and this only takes the address.
    // Throws Error when the lock file cannot be opened or the socket cannot be made; the lock is then not
    // held, so later starts run on their own too.
    bool claim();

    // In the running instance, once its event loop is about to answer: takes the hand-overs that wait and those to
    // come. Throws Error when the socket cannot listen; the lock is then let go, as when claim() fails.
    void startTakingHandOvers();

    // Sends the arguments to the running instance; handOverEnded tells how that went, once this has returned. Nobody
    // listens while the instance that holds the lock is starting (it takes the lock first) or quitting: the start looks
    // again every 100 ms, for the running instance to listen or the lock to be free, for up to quitWaitMs.
    void handOver(const QStringList& arguments);

    // In the running instance, once it has begun to quit: takes no more hand-overs (the socket goes, and
    // connections not answered yet are closed), but keeps the lock until this object or the process ends, so
    // that later starts wait for that.
    void stopTakingHandOvers();

signals:
    // In the running instance: the arguments of a later start, in their order. Starts are handled one at a time.
    void argumentsReceived(const QStringList& arguments);
    // In a later start: how its hand-over ended.
    void handOverEnded(quorvel::SingleInstance::HandOverEnd end);
    // In a later start, once per hand-over: the instance that holds the lock is starting or quitting, and the start
    // waits for it to take hand-overs or to end.
    void waitingForRunningInstance();

private:
    void takeAddress();
    void accept();
    void connectForHandOver();
    void connectionEnded(QLocalSocket* socket);
    void lookAgainLater();
    void finishHandOver(HandOverEnd end);

    // Where the running instance listens, as its lock file says; this start's own socket path until it says so.
    QString runningSocketPath() const;

    QString m_socketPath;
    QString m_lockPath;
    int m_quitWaitMs;
    std::optional<InstanceLock> m_lock;
    // Declared after the lock, so that they go first: once the lock is free, the socket path may be another
    // instance's, which their end would remove. The socket is bound but not listening until the server takes it.
    UniqueFd m_boundSocket;
    std::unique_ptr<QLocalServer> m_server;
    QLocalSocket* m_handOverSocket = nullptr;
    QByteArray m_handOverMessage;
    QDeadlineTimer m_quitWait;
    bool m_closedUnanswered = false;
    bool m_handOverDone = false;
    bool m_toldWaiting = false;
};

} // namespace quorvel
