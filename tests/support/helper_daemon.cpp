/*
 * Starts a server process, waits for the first line it prints and ends it with the object. The
 * constructor leaves either a ready line or a failure text, and the destructor asks politely
 * before it kills.
 */
#include "helper_daemon.h"

#include "hang_deadline.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace quorvel::testsupport {

HelperDaemon::HelperDaemon(const QString& program, const QStringList& arguments, OnFailure onFailure) {
    m_process.start(program, arguments);
    // One deadline covers both starting and reporting, so a slow start shortens the wait for the
    // line.
    const QDeadlineTimer deadline(hangDeadlineMs);
    if (!m_process.waitForStarted(int(deadline.remainingTime()))) {
        m_failure = program + QStringLiteral(" did not start: ") + m_process.errorString();
    } else {
        QByteArray output;
        // Output may come in pieces, so it is gathered until a newline shows the line is whole; a
        // server that exits first ends the loop too.
        while (!output.contains('\n') && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(int(deadline.remainingTime()));
            output += m_process.readAllStandardOutput();
        }
        if (output.contains('\n'))
            m_readyLine = output.left(output.indexOf('\n')).trimmed();
        else
            m_failure = program + QStringLiteral(" did not report that it is ready: ") +
                        QString::fromLocal8Bit(m_process.readAllStandardError());
    }
    if (!m_failure.isEmpty() && onFailure == OnFailure::failTheTest)
        ADD_FAILURE() << m_failure.toStdString();
}

void HelperDaemon::kill() {
    m_process.kill();
    m_process.waitForFinished(hangDeadlineMs);
}

HelperDaemon::~HelperDaemon() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(hangDeadlineMs);
    }
}

} // namespace quorvel::testsupport
