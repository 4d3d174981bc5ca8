#include "helper_daemon.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace quorvel::testsupport {

HelperDaemon::HelperDaemon(const QString& program, const QStringList& arguments) {
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10000)) {
        ADD_FAILURE() << program.toStdString() << " did not start: " << m_process.errorString().toStdString();
        return;
    }
    QByteArray output;
    const QDeadlineTimer deadline(20000);
    while (!output.contains('\n') && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(int(deadline.remainingTime()));
        output += m_process.readAllStandardOutput();
    }
    if (!output.contains('\n')) {
        ADD_FAILURE() << program.toStdString()
                      << " did not report that it is ready: " << m_process.readAllStandardError().toStdString();
        return;
    }
    m_readyLine = output.left(output.indexOf('\n')).trimmed();
}

void HelperDaemon::kill() {
    m_process.kill();
    m_process.waitForFinished(10000);
}

HelperDaemon::~HelperDaemon() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

} // namespace quorvel::testsupport
