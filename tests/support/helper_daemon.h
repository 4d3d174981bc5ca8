#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace quorvel::testsupport {

// A server a test starts and ends with the object, that writes one line on its standard output once it is ready
// (a display number, a bus address). Fails the test when it does not start or writes no line.
class HelperDaemon final {
public:
    HelperDaemon(const QString& program, const QStringList& arguments);
    ~HelperDaemon();
    HelperDaemon(const HelperDaemon&) = delete;
    HelperDaemon& operator=(const HelperDaemon&) = delete;

    // That line, trimmed; empty when the server failed.
    QByteArray readyLine() const { return m_readyLine; }

    // Ends the server at once, as a crash would, and waits until it is gone.
    void kill();

private:
    QProcess m_process;
    QByteArray m_readyLine;
};

} // namespace quorvel::testsupport
