#pragma once

#include <QByteArray>
#include <QMap>
#include <QSslServer>
#include <QStringList>
#include <QUrl>

namespace quorvel::testsupport {

// An https server on 127.0.0.1 with a self-signed certificate made for it, which this process's default TLS
// configuration is told to trust. It answers GET requests for the paths it was given and 404 for others.
class HttpsTestServer final : public QObject {
    Q_OBJECT

public:
    HttpsTestServer();

    // The address of a path on this server; scheme "https", or "http" for the same place without TLS.
    QUrl url(const QString& path, const QString& scheme = QStringLiteral("https")) const;

    // Serves body at path. With cutAfter set, announces the whole length but closes the connection after that
    // many bytes of the body.
    void serve(const QString& path, const QByteArray& body, qint64 cutAfter = -1);
    // Takes requests for path and never answers them.
    void hang(const QString& path);

    // The paths requested so far, in order.
    QStringList requests() const { return m_requests; }

private:
    struct Resource {
        QByteArray body;
        qint64 cutAfter = -1;
        bool hangs = false;
    };

    void answer(class QSslSocket* socket);

    QSslServer m_server;
    QMap<QString, Resource> m_resources;
    QStringList m_requests;
};

} // namespace quorvel::testsupport
