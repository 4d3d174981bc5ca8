/*
 * Serves canned replies over TLS from inside the test process. Construction makes a fresh key and
 * certificate with the openssl program, gives them to the server and adds the certificate to the
 * process's default trust. Each connection then gathers its request head in properties of its
 * socket until it can be answered from the table that serve() and hang() fill. Everything runs on
 * the event loop, so a test must keep that running while a client waits.
 */
#include "https_test_server.h"

#include "test_home.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

#include <gtest/gtest.h>

namespace quorvel::testsupport {

HttpsTestServer::HttpsTestServer() {
    const QString folder = makeFolder(home() + QStringLiteral("/tls"));
    const QString keyPath = folder + QStringLiteral("/key.pem");
    const QString certificatePath = folder + QStringLiteral("/certificate.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certificatePath, QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // On a failure here the constructor returns before listening, so the object exists but takes
    // no connections.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        ADD_FAILURE() << "openssl could not make a certificate: " << openssl.readAllStandardError().toStdString();
        return;
    }
    const auto certificates = QSslCertificate::fromPath(certificatePath);
    QFile keyFile(keyPath);
    if (certificates.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "the test certificate cannot be read";
        return;
    }
    const QSslKey key(&keyFile, QSsl::Ec);

    QSslConfiguration serverConfiguration = QSslConfiguration::defaultConfiguration();
    serverConfiguration.setLocalCertificate(certificates.first());
    serverConfiguration.setPrivateKey(key);
    // Clients are not asked for a certificate of their own.
    serverConfiguration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(serverConfiguration);

    // Extends the default configuration rather than replacing it, and applies to connections that
    // take up the default from now on. It stays in force after this server is gone.
    QSslConfiguration clients = QSslConfiguration::defaultConfiguration();
    clients.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(clients);

    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (m_server.hasPendingConnections()) {
            auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection());
            connect(socket, &QSslSocket::readyRead, socket, [this, socket] { answer(socket); });
            connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            // Data that arrived before readyRead was connected would raise no further signal, so
            // it is handled here.
            if (socket->bytesAvailable() > 0)
                answer(socket);
        }
    });
    // Port 0 lets the system pick a free port, which url() reads back; tests running side by side
    // do not collide.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        ADD_FAILURE() << "the test server cannot listen: " << m_server.errorString().toStdString();
}

QUrl HttpsTestServer::url(const QString& path, const QString& scheme) const {
    QUrl url;
    url.setScheme(scheme);
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server.serverPort());
    url.setPath(path);
    return url;
}

// A second call for the same path replaces the first, also one made by hang().
void HttpsTestServer::serve(const QString& path, const QByteArray& body, qint64 cutAfter) {
    m_resources.insert(path, {body, cutAfter});
}

void HttpsTestServer::hang(const QString& path) {
    m_resources.insert(path, {{}, -1, true});
}

// Runs once per arrival of data. The head so far lives on the socket, so a request split as "GET
// /a HT" and "TP/1.1..." is still read whole.
void HttpsTestServer::answer(QSslSocket* socket) {
    // Requests are small: wait for the whole head, then answer once.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    // Set before replying, so that later data on this connection cannot bring a second reply or a
    // second entry in the request list.
    socket->setProperty("answered", true);
    // "GET /a HTTP/1.1" splits into three parts, of which the second is the path; a malformed line
    // gives an empty path.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
    m_requests.append(path);
    const auto resource = m_resources.constFind(path);
    if (resource == m_resources.constEnd()) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    // The request is already recorded and the connection stays open, so the client sees silence
    // rather than an error.
    if (resource->hangs)
        return;
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n"
                  "Content-Length: " +
                  QByteArray::number(resource->body.size()) + "\r\n\r\n");
    // With a body of 10 bytes and cutAfter 4, the head announces 10 but only 4 follow; a cutAfter
    // of 0 sends the head alone.
    socket->write(resource->cutAfter >= 0 ? resource->body.left(resource->cutAfter) : resource->body);
    // Closes only after the written data has gone out.
    socket->disconnectFromHost();
}

} // namespace quorvel::testsupport
