/*
 * Finds processes tied to a folder by reading /proc, then kills and reaps them. A process counts
 * when its executable, an argument or an environment entry names the folder. The listener applies
 * this to the test's home after each test, and reports what it found as a failure.
 */
#include "leftover_processes.h"

#include "test_home.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::testsupport {
namespace {

// A process may vanish or be closed to this user at any moment, so a file that does not open reads
// as empty and matches nothing.
QByteArray readProcFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.readAll();
}

// Whether one NUL-free string names the folder itself or a path inside it, also as one entry of a list such as
// PATH or as the value of a variable or an option ("HOME=<folder>", "--user-data-dir=<folder>/data").
bool names(const QByteArray& text, const QByteArray& folder) {
    // Goes on after a rejected match, as a later one may count: for /tmp/h, the text
    // "/tmp/h-old:/tmp/h/bin" fails at the first and matches at the second.
    for (qsizetype at = text.indexOf(folder); at >= 0; at = text.indexOf(folder, at + 1)) {
        const qsizetype end = at + folder.size();
        if (end == text.size() || text[end] == '/' || text[end] == ':')
            return true;
    }
    return false;
}

// Arguments and environment entries are separated by NUL bytes in /proc, so each is tested by
// itself and its end counts as the end of a path.
bool anyNames(const QByteArray& nulSeparated, const QByteArray& folder) {
    for (const QByteArray& entry : nulSeparated.split('\0')) {
        if (names(entry, folder))
            return true;
    }
    return false;
}

// The state letter of /proc/<pid>/stat, which follows the parenthesised command name.
char processState(const QString& procFolder) {
    // The command name may itself hold parentheses, as in "12 (a) b) S 1", so the last one is
    // sought; the state stands two places after it.
    const QByteArray stat = readProcFile(procFolder + QStringLiteral("/stat"));
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat[close + 2] : '\0';
}

bool uses(qint32 pid, const QByteArray& folder) {
    const QString procFolder = QStringLiteral("/proc/") + QString::number(pid);
    const char state = processState(procFolder);
    // Covers processes that are gone or unreadable, zombies and dead ones. Without it, a killed
    // process not yet reaped by its parent could still be reported.
    if (state == '\0' || state == 'Z' || state == 'X')
        return false;
    return names(QFile::encodeName(QFile::symLinkTarget(procFolder + QStringLiteral("/exe"))), folder) ||
           anyNames(readProcFile(procFolder + QStringLiteral("/cmdline")), folder) ||
           anyNames(readProcFile(procFolder + QStringLiteral("/environ")), folder);
}

} // namespace

QList<qint32> processesUsing(const QString& folder) {
    QList<qint32> found;
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    // An empty path or the root would match nearly every process, and the caller may go on to kill
    // what is found.
    if (path.isEmpty() || path == "/")
        return found;
    const qint32 self = qint32(::getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint32 pid = entry.toInt(&isNumber);
        if (isNumber && pid != self && uses(pid, path))
            found.append(pid);
    }
    return found;
}

void endProcesses(const QList<qint32>& pids) {
    // All are signalled before any is waited for, so they end side by side.
    for (const qint32 pid : pids)
        ::kill(pid, SIGKILL);
    // Waits until each child is really gone; for a process that is not a child, waitpid fails at
    // once and the loop ends.
    for (const qint32 pid : pids) {
        // Only a child of this process can be reaped here; the others are their parents' to reap.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

QList<qint32> endProcessesUsing(const QString& folder) {
    const QList<qint32> found = processesUsing(folder);
    endProcesses(found);
    return found;
}

// Descriptions are gathered before the kill, because the command line can no longer be read once
// the process is gone.
void LeftoverProcessCheck::OnTestEnd(const ::testing::TestInfo&) {
    const QList<qint32> left = processesUsing(home());
    if (left.isEmpty())
        return;
    std::string descriptions;
    for (const qint32 pid : left) {
        QByteArray command = readProcFile(QStringLiteral("/proc/%1/cmdline").arg(pid));
        command.replace('\0', ' ');
        descriptions += "\n  " + std::to_string(pid) + ": " + command.trimmed().toStdString();
    }
    endProcesses(left);
    ADD_FAILURE() << "The test left these processes running on its home; they were killed:" << descriptions;
}

} // namespace quorvel::testsupport
