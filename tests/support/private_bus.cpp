#include "private_bus.h"

#include "test_home.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace quorvel::testsupport {

PrivateBus::PrivateBus() {
    const QString socket = makeFolder(home() + QStringLiteral("/bus")) + QStringLiteral("/socket");
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                           QStringLiteral("--address=unix:path=") + socket, QStringLiteral("--print-address=1")});
    m_daemon.start();
    if (!m_daemon.waitForStarted(10000)) {
        ADD_FAILURE() << "dbus-daemon did not start: " << m_daemon.errorString().toStdString();
        return;
    }
    // The address is printed once the daemon listens.
    QByteArray output;
    const QDeadlineTimer deadline(20000);
    while (!output.contains('\n') && !deadline.hasExpired() && m_daemon.state() == QProcess::Running) {
        m_daemon.waitForReadyRead(int(deadline.remainingTime()));
        output += m_daemon.readAllStandardOutput();
    }
    if (!output.contains('\n')) {
        ADD_FAILURE() << "dbus-daemon reported no address: " << m_daemon.readAllStandardError().toStdString();
        return;
    }
    m_address = output.trimmed();
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.constData(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.constData(), 1);
}

PrivateBus::~PrivateBus() {
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(10000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(10000);
    }
}

} // namespace quorvel::testsupport
