#include "services/single_instance/single_instance.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/local_socket.h"
#include "profiles/app_paths.h"
#include "services/single_instance/hand_over_message.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

#include <utility>

namespace quorvel {
namespace {

constexpr char acknowledgement = '\x01';
// How soon a later start looks again when nobody listens: the instance that holds the lock listens a moment after
// taking it, and frees it a moment after its process ends.
constexpr int lookAgainMs = 100;

bool sameUser(QLocalSocket* socket) {
    const std::optional<unsigned> peer = localPeerUserId(int(socket->socketDescriptor()));
    return peer && *peer == currentUserId();
}

} // namespace

QString SingleInstance::defaultSocketPath() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/quorvel.sock");
}

QString SingleInstance::defaultLockPath() {
    return paths::appDataURL() + QStringLiteral("/quorvel.lock");
}

SingleInstance::SingleInstance(QString socketPath, QString lockPath, int quitWaitMs, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath)), m_lockPath(std::move(lockPath)), m_quitWaitMs(quitWaitMs) {}

SingleInstance::~SingleInstance() {
    stopTakingHandOvers();
}

bool SingleInstance::claim() {
    if (!m_lock) {
        files::createPrivateFolder(QFileInfo(m_lockPath).absolutePath());
        m_lock = InstanceLock::tryAcquire(m_lockPath);
        if (!m_lock)
            return false;
    }
    takeAddress();
    return true;
}

void SingleInstance::takeAddress() {
    // Holding the lock, any socket file there was left by an instance that ended without removing it.
    QLocalServer::removeServer(m_socketPath);
    try {
        m_boundSocket = bindLocalSocket(m_socketPath);
    } catch (const Error&) {
        // Nobody can reach an instance that does not listen: holding the lock would only make every later start
        // wait for it and fail. Without it, later starts run on their own.
        m_lock.reset();
        throw;
    }
    try {
        // Written only when it names another place: the write waits for the disk, which at a start that the user
        // watches can take long.
        const QByteArray note = QFile::encodeName(m_socketPath);
        if (files::readAll(m_lockPath, files::readLimit::record) != note)
            files::writeInPlace(m_lockPath, note);
    } catch (const Error&) {
        // A part of the path (a full disk, a file-size limit) would send later starts nowhere; without a note,
        // those with the same runtime folder still find the socket.
        try {
            files::writeInPlace(m_lockPath, {});
        } catch (const Error&) {
        }
    }
}

void SingleInstance::startTakingHandOvers() {
    if (!m_boundSocket.isValid())
        return;
    try {
        listenOnLocalSocket(m_boundSocket, m_socketPath);
    } catch (const Error&) {
        stopTakingHandOvers();
        m_lock.reset();
        throw;
    }
    m_server = std::make_unique<QLocalServer>();
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    // The server owns the socket from here.
    m_server->listen(qintptr(m_boundSocket.release()));
}

void SingleInstance::stopTakingHandOvers() {
    if (!m_server && !m_boundSocket.isValid())
        return;
    // Done while the lock is still held, so the file at the path is this instance's own. The connections the server
    // accepted are its children and go with it.
    m_server.reset();
    m_boundSocket.reset();
    QLocalServer::removeServer(m_socketPath);
}

QString SingleInstance::runningSocketPath() const {
    const std::optional<QByteArray> noted = files::readAll(m_lockPath, files::readLimit::record);
    return noted && !noted->isEmpty() ? QFile::decodeName(*noted) : m_socketPath;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!sameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A peer that never finishes its message is dropped.
        QTimer::singleShot(handOverTimeoutMs, socket, &QLocalSocket::abort);
        auto received = std::make_shared<QByteArray>();
        const auto read = [this, socket, received] {
            if (!socket->isOpen())
                return;
            received->append(socket->readAll());
            const HandOverDecoding decoding = decodeHandOver(*received);
            if (decoding.state == HandOverDecoding::State::incomplete)
                return;
            if (decoding.state == HandOverDecoding::State::complete) {
                emit argumentsReceived(decoding.arguments);
                socket->write(&acknowledgement, 1);
                socket->flush();
            }
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        if (socket->bytesAvailable() > 0)
            read();
    }
}

void SingleInstance::handOver(const QStringList& arguments) {
    m_handOverMessage = encodeHandOver(arguments);
    m_quitWait = QDeadlineTimer(m_quitWaitMs);
    m_closedUnanswered = false;
    m_handOverDone = false;
    m_toldWaiting = false;
    connectForHandOver();
}

void SingleInstance::connectForHandOver() {
    if (m_handOverSocket)
        m_handOverSocket->deleteLater();
    auto* socket = new QLocalSocket(this);
    m_handOverSocket = socket;
    // An instance that listens but does not answer is stuck: it is not waited for.
    QTimer::singleShot(handOverTimeoutMs, socket, [this, socket] {
        if (socket == m_handOverSocket)
            finishHandOver(HandOverEnd::unanswered);
    });
    connect(socket, &QLocalSocket::connected, this, [this, socket] {
        if (!sameUser(socket)) {
            finishHandOver(HandOverEnd::unanswered);
            return;
        }
        socket->write(m_handOverMessage);
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->isOpen() && socket->readAll().contains(acknowledgement))
            finishHandOver(HandOverEnd::delivered);
    });
    connect(socket, &QLocalSocket::errorOccurred, this, [this, socket](QLocalSocket::LocalSocketError error) {
        if (m_handOverDone || socket != m_handOverSocket)
            return;
        if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
            lookAgainLater();
        else if (error != QLocalSocket::PeerClosedError)
            finishHandOver(HandOverEnd::unanswered);
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { connectionEnded(socket); });
    socket->connectToServer(runningSocketPath());
}

void SingleInstance::connectionEnded(QLocalSocket* socket) {
    if (m_handOverDone || socket != m_handOverSocket)
        return;
    if (socket->isOpen() && socket->readAll().contains(acknowledgement)) {
        finishHandOver(HandOverEnd::delivered);
        return;
    }
    // An instance that begins to quit closes the connections it has not answered and stops listening; a running
    // one answers every start of its user. So a start looks again once: nobody listens then, and it waits.
    if (m_closedUnanswered) {
        finishHandOver(HandOverEnd::unanswered);
        return;
    }
    m_closedUnanswered = true;
    lookAgainLater();
}

void SingleInstance::lookAgainLater() {
    // This socket is done with; the timer it carries must not end the hand-over meanwhile.
    m_handOverSocket->deleteLater();
    m_handOverSocket = nullptr;
    QTimer::singleShot(lookAgainMs, this, [this] {
        if (m_handOverDone)
            return;
        // Taking the lock is all a waiting start does to the running instance's files: the socket file and the note
        // of where it listens are replaced by claim() only once the lock is this start's.
        try {
            m_lock = InstanceLock::tryAcquire(m_lockPath);
        } catch (const Error&) {
            finishHandOver(HandOverEnd::unanswered);
            return;
        }
        if (m_lock) {
            finishHandOver(HandOverEnd::tookOver);
            return;
        }
        if (m_quitWait.hasExpired()) {
            finishHandOver(HandOverEnd::stillQuitting);
            return;
        }
        if (!std::exchange(m_toldWaiting, true))
            emit waitingForRunningInstance();
        connectForHandOver();
    });
}

void SingleInstance::finishHandOver(HandOverEnd end) {
    if (m_handOverDone)
        return;
    m_handOverDone = true;
    // Closed on the next turn of the loop: this may run inside one of the socket's own signals.
    if (m_handOverSocket)
        QTimer::singleShot(0, m_handOverSocket, &QLocalSocket::abort);
    // Told on the next turn too: a connection can fail or be made within handOver itself, before its caller waits.
    QTimer::singleShot(0, this, [this, end] { emit handOverEnded(end); });
}

} // namespace quorvel
