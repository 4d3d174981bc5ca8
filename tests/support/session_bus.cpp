#include "session_bus.h"

#include "test_home.h"

namespace quorvel::testsupport {
namespace {

// D-Bus addresses carry only a few bytes as they are; every other byte of a value is written %XX.
QString escapedAddressValue(const QString& value) {
    QString escaped;
    for (const char byte : value.toUtf8()) {
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || QByteArrayView("-_/.\\*").contains(byte);
        escaped +=
            plain ? QString(QChar::fromLatin1(byte)) : QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QChar(u'0'));
    }
    return escaped;
}

// A socket of its own for each bus, in the test's home.
QString socketPath() {
    static int made = 0;
    return makeFolder(home() + QStringLiteral("/bus")) + QStringLiteral("/socket %1").arg(++made);
}

} // namespace

// The daemon prints its address once it listens.
SessionBus::SessionBus()
    : m_daemon(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                QStringLiteral("--address=unix:path=") + escapedAddressValue(socketPath()),
                QStringLiteral("--print-address=1")}) {}

void SessionBus::addTo(QProcessEnvironment& environment) const {
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address()));
}

} // namespace quorvel::testsupport
