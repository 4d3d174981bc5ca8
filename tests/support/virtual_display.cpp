#include "virtual_display.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace quorvel::testsupport {

VirtualDisplay::VirtualDisplay() {
    // With -displayfd the server takes the first free display number and writes it to that descriptor once it
    // accepts connections, so there is neither a race for a number nor a wait for readiness.
    m_server.setProgram(QStringLiteral("Xvfb"));
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("640x480x24")});
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start();
    if (!m_server.waitForStarted(10000)) {
        ADD_FAILURE() << "Xvfb did not start: " << m_server.errorString().toStdString();
        return;
    }
    QByteArray output;
    const QDeadlineTimer deadline(20000);
    while (!output.contains('\n') && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(int(deadline.remainingTime()));
        output += m_server.readAllStandardOutput();
    }
    if (!output.contains('\n')) {
        ADD_FAILURE() << "Xvfb reported no display: " << m_server.readAllStandardError().toStdString();
        return;
    }
    m_name = ':' + output.trimmed();
}

VirtualDisplay::~VirtualDisplay() {
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(10000)) {
        m_server.kill();
        m_server.waitForFinished(10000);
    }
}

} // namespace quorvel::testsupport
