/*
 * Starts a program on a virtual display, reads its age, processor time and memory, and ends it.
 * The readings find the process by its id, so they check that it still runs first. end() deals
 * with the program itself, while endDescendants() walks /proc for whatever else is left below this
 * process.
 */
#include "desktop_program.h"

#include "virtual_display.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::bench {
namespace {

qint64 monotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The direct children of a process, from every process's status line.
QList<qint32> childrenOf(qint64 pid) {
    QList<qint32> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Entries such as "self" convert to 0 and are skipped, as is a process that ended after
        // the listing.
        const qint32 id = entry.toInt();
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (id <= 0 || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The fields after the command name, which may hold anything, follow its last ")": state, then parent.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // For "12 (a b) S 7 ..." the fields start at "S", so the parent is fields[1], 7.
        if (fields.size() > 1 && fields[1].toLongLong() == pid)
            children.append(id);
    }
    return children;
}

} // namespace

DesktopProgram::DesktopProgram(const QString& program, const QStringList& arguments,
                               const testsupport::VirtualDisplay& display) {
    m_process.setProcessEnvironment(display.environment());
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // Taken before start(), so the time to launch the process counts too.
    m_startedNs = monotonicNs();
    m_process.start(program, arguments);
    m_process.waitForStarted(10000);
}

DesktopProgram::~DesktopProgram() {
    end();
}

double DesktopProgram::secondsSinceStart() const {
    return double(monotonicNs() - m_startedNs) / 1e9;
}

std::optional<double> DesktopProgram::cpuSeconds() const {
    // A process's CPU clock counts every thread, those already ended included, to the nanosecond.
    clockid_t clock = 0;
    timespec used{};
    // isRunning() has to come first: without a process pid() is 0, which clock_getcpuclockid()
    // takes as the calling process.
    if (!isRunning() || ::clock_getcpuclockid(pid_t(pid()), &clock) != 0 || ::clock_gettime(clock, &used) != 0)
        return std::nullopt;
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

std::optional<double> DesktopProgram::residentMiB() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
    if (!isRunning() || !status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The kernel gives the value in kB: "VmRSS: 20480 kB" becomes 20 MiB.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return std::nullopt;
}

void DesktopProgram::end() {
    // Lets the destructor follow an explicit end() without doing anything more.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

void endDescendants() {
    for (int round = 0; round < 3; ++round) {
        QList<qint32> pending = childrenOf(::getpid());
        if (pending.isEmpty())
            return;
        while (!pending.isEmpty()) {
            const qint32 pid = pending.takeFirst();
            // A process's children are listed before it is killed, since afterwards they would
            // have another parent. Later rounds catch those started or handed over meanwhile.
            pending += childrenOf(pid);
            ::kill(pid, SIGKILL);
        }
        ::usleep(100'000);
        // Reaps any child of this process, so it should run only after the DesktopProgram objects
        // are gone, whose QProcess waits for its own child.
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }
}

} // namespace quorvel::bench
