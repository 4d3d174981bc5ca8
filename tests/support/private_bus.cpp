#include "private_bus.h"

#include "test_home.h"

#include <cstdlib>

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

} // namespace

// The daemon prints its address once it listens.
PrivateBus::PrivateBus()
    : m_daemon(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                QStringLiteral("--address=unix:path=") +
                    escapedAddressValue(makeFolder(home() + QStringLiteral("/bus")) + QStringLiteral("/socket")),
                QStringLiteral("--print-address=1")}) {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address().constData(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address().constData(), 1);
}

} // namespace quorvel::testsupport
