#pragma once

#include "platform/instance_lock.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

namespace quorvel {

// One running instance of the app per user. The first start holds a lock and listens on a local socket; a later
// start hands its arguments (the app's links) to it and ends. The lock lies beside the data it guards, so two starts
// with different runtime folders still find each other: the running instance notes in the lock file where it
// listens, and a later start hands over there. Both sides check that the process at the other end
// belongs to the same user, so links never reach or come from another user's process. A socket left behind by an
// instance that crashed is replaced.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // "quorvel.sock" in this user's runtime folder.
    static QString defaultSocketPath();
    // "quorvel.lock" in the app's data folder.
    static QString defaultLockPath();

    // How long a later start waits for the running instance to answer.
    static constexpr int handOverTimeoutMs = 5000;

    // The lock file's folder is made, owner-only, when missing.
    SingleInstance(QString socketPath, QString lockPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the running instance and listens; false when another instance of this user
    // runs. Throws Error when the lock file cannot be opened or the socket cannot be made; the lock is then not
    // held, so later starts run on their own too.
    bool claim();

    // Sends the arguments to the running instance; handedOver tells whether it took them.
    void handOver(const QStringList& arguments);

signals:
    // In the running instance: the arguments of a later start, in their order. Starts are handled one at a time.
    void argumentsReceived(const QStringList& arguments);
    // In a later start: the running instance took the arguments (true) or could not be reached (false).
    void handedOver(bool delivered);

private:
    void accept();
    void connectForHandOver();
    void finishHandOver(bool delivered);

    // Where the running instance listens, as its lock file says; this start's own socket path until it says so.
    QString runningSocketPath() const;

    QString m_socketPath;
    QString m_lockPath;
    std::optional<InstanceLock> m_lock;
    QLocalServer* m_server = nullptr;
    QLocalSocket* m_handOverSocket = nullptr;
    QByteArray m_handOverMessage;
    int m_connectAttempts = 0;
    bool m_handOverDone = false;
};

} // namespace quorvel
