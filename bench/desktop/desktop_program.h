#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel::testsupport {
class VirtualDisplay;
}

namespace quorvel::bench {

// A program the benchmark starts on an X display, with the display's session bus, and ends with the object (SIGTERM,
// then SIGKILL).
class DesktopProgram final {
public:
    DesktopProgram(const QString& program, const QStringList& arguments, const testsupport::VirtualDisplay& display);
    ~DesktopProgram();
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    // Seconds since the start was asked for.
    double secondsSinceStart() const;
    // The CPU time all its threads used so far, in seconds; none once it has ended.
    std::optional<double> cpuSeconds() const;
    // Its resident memory in MiB; none once it has ended.
    std::optional<double> residentMiB() const;
    // Asks it to quit and waits for its end, killing it when it does not end in time.
    void end();

private:
    QProcess m_process;
    qint64 m_startedNs = 0;
};

// Kills and reaps every process still left under this one. The benchmark makes itself the subreaper of its
// descendants (PR_SET_CHILD_SUBREAPER), so that what a program left behind comes back to it.
void endDescendants();

} // namespace quorvel::bench
