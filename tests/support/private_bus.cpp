#include "private_bus.h"

#include "test_home.h"

#include <cstdlib>

namespace quorvel::testsupport {

// The daemon prints its address once it listens.
PrivateBus::PrivateBus()
    : m_daemon(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                QStringLiteral("--address=unix:path=") + makeFolder(home() + QStringLiteral("/bus")) +
                    QStringLiteral("/socket"),
                QStringLiteral("--print-address=1")}) {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address().constData(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address().constData(), 1);
}

} // namespace quorvel::testsupport
