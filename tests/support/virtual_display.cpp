#include "virtual_display.h"

namespace quorvel::testsupport {

// With -displayfd the server takes the first free display number and writes it to that descriptor once it accepts
// connections, so there is neither a race for a number nor a wait for readiness.
VirtualDisplay::VirtualDisplay()
    : m_server(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24")}) {
    if (!m_server.readyLine().isEmpty())
        m_name = ':' + m_server.readyLine();
}

QProcessEnvironment VirtualDisplay::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_name));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_bus.addTo(environment);
    return environment;
}

} // namespace quorvel::testsupport
