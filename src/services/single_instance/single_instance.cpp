#include "services/single_instance/single_instance.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "profiles/app_paths.h"
#include "services/single_instance/hand_over_message.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace quorvel {
namespace {

constexpr char acknowledgement = '\x01';
// The running instance takes the lock before it listens; a start in between retries for a moment.
constexpr int connectAttempts = 20;
constexpr int connectRetryMs = 100;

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

SingleInstance::SingleInstance(QString socketPath, QString lockPath, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath)), m_lockPath(std::move(lockPath)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    files::createPrivateFolder(QFileInfo(m_lockPath).absolutePath());
    m_lock = InstanceLock::tryAcquire(m_lockPath);
    if (!m_lock)
        return false;
    // Holding the lock, any socket file there was left by an instance that ended without removing it.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        const QString reason = m_server->errorString();
        // Nobody can reach an instance that does not listen: holding the lock would only make every later start
        // wait for it and fail. Without it, later starts run on their own.
        delete m_server;
        m_server = nullptr;
        m_lock.reset();
        throw FileError(m_socketPath, reason);
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    try {
        files::writeInPlace(m_lockPath, QFile::encodeName(m_socketPath));
    } catch (const Error&) {
        // A part of the path (a full disk, a file-size limit) would send later starts nowhere; without a note,
        // those with the same runtime folder still find the socket.
        try {
            files::writeInPlace(m_lockPath, {});
        } catch (const Error&) {
        }
    }
    return true;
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
    m_connectAttempts = 0;
    m_handOverDone = false;
    QTimer::singleShot(handOverTimeoutMs, this, [this] { finishHandOver(false); });
    connectForHandOver();
}

void SingleInstance::connectForHandOver() {
    if (m_handOverSocket)
        m_handOverSocket->deleteLater();
    auto* socket = new QLocalSocket(this);
    m_handOverSocket = socket;
    ++m_connectAttempts;
    connect(socket, &QLocalSocket::connected, this, [this, socket] {
        if (!sameUser(socket)) {
            finishHandOver(false);
            return;
        }
        socket->write(m_handOverMessage);
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->isOpen() && socket->readAll().contains(acknowledgement))
            finishHandOver(true);
    });
    connect(socket, &QLocalSocket::errorOccurred, this, [this, socket](QLocalSocket::LocalSocketError error) {
        if (m_handOverDone || socket != m_handOverSocket)
            return;
        const bool notListeningYet =
            error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError;
        if (notListeningYet && m_connectAttempts < connectAttempts)
            QTimer::singleShot(connectRetryMs, this, [this] {
                if (!m_handOverDone)
                    connectForHandOver();
            });
        else if (error != QLocalSocket::PeerClosedError)
            finishHandOver(false);
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        if (socket == m_handOverSocket)
            finishHandOver(socket->isOpen() && socket->readAll().contains(acknowledgement));
    });
    socket->connectToServer(runningSocketPath());
}

void SingleInstance::finishHandOver(bool delivered) {
    if (m_handOverDone)
        return;
    m_handOverDone = true;
    // Closed on the next turn of the loop: this may run inside one of the socket's own signals.
    if (m_handOverSocket)
        QTimer::singleShot(0, m_handOverSocket, &QLocalSocket::abort);
    emit handedOver(delivered);
}

} // namespace quorvel
