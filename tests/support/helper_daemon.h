#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace quorvel::testsupport {

// A server a test starts and ends with the object, that writes one line on its standard output once it is ready
// (a display number, a bus address). Fails the test when it does not start or writes no line, unless the caller
// takes a failure as its own to handle (to try again, say).
class HelperDaemon final {
public:
    enum class OnFailure { failTheTest, leaveToCaller };

    HelperDaemon(const QString& program, const QStringList& arguments, OnFailure onFailure = OnFailure::failTheTest);
    ~HelperDaemon();
    HelperDaemon(const HelperDaemon&) = delete;
    HelperDaemon& operator=(const HelperDaemon&) = delete;

    // That line, trimmed; empty when the server failed.
    QByteArray readyLine() const { return m_readyLine; }
    // Why the server did not get ready; empty when it did.
    QString failure() const { return m_failure; }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // Ends the server at once, as a crash would, and waits until it is gone.
    void kill();

private:
    QProcess m_process;
    QByteArray m_readyLine;
    QString m_failure;
};

} // namespace quorvel::testsupport
