#include "platform/linux/proc_files.h"

#include "platform/unique_fd.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace quorvel::proc {
namespace {

QByteArray procPath(qint32 pid, const char* name) {
    return "/proc/" + QByteArray::number(pid) + '/' + name;
}

std::optional<QByteArray> readWhole(const QByteArray& path) {
    UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.isValid())
        return std::nullopt;
    QByteArray content;
    char chunk[8192];
    for (;;) {
        const ssize_t count = ::read(fd.get(), chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (count == 0)
            return content;
        content.append(chunk, count);
    }
}

qint64 bootTime() {
    static const qint64 value = [] {
        const auto content = readWhole("/proc/stat");
        if (!content)
            return qint64(0);
        for (const QByteArray& line : content->split('\n')) {
            if (line.startsWith("btime "))
                return line.mid(6).trimmed().toLongLong();
        }
        return qint64(0);
    }();
    return value;
}

} // namespace

QList<qint32> processIds() {
    QList<qint32> ids;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool ok = false;
        const qint32 pid = name.toInt(&ok);
        if (ok && pid > 0)
            ids.append(pid);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<ProcessStat> stat(qint32 pid) {
    const auto content = readWhole(procPath(pid, "stat"));
    if (!content)
        return std::nullopt;
    // The command name in parentheses may hold spaces and parentheses of its own; the fields follow the last ")".
    const qsizetype close = content->lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = content->mid(close + 2).split(' ');
    // fields[0] is field 3 (state), so field n is fields[n - 3].
    if (fields.size() < 20 || fields[0].isEmpty())
        return std::nullopt;
    ProcessStat result;
    result.pid = pid;
    result.state = fields[0].at(0);
    result.parentPid = fields[1].toInt();
    result.startTime = fields[19].toULongLong();
    return result;
}

std::optional<QByteArray> readFile(qint32 pid, const char* name) {
    return readWhole(procPath(pid, name));
}

std::optional<QString> executable(qint32 pid) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(procPath(pid, "exe").constData(), target, sizeof target);
    if (length <= 0 || length >= ssize_t(sizeof target))
        return std::nullopt;
    QByteArray path(target, length);
    // The kernel marks an executable that was replaced or removed while the process runs.
    const QByteArray deleted = " (deleted)";
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return QFile::decodeName(path);
}

QDateTime launchDate(quint64 startTime) {
    static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const qint64 msecs = bootTime() * 1000 + qint64(startTime) * 1000 / ticksPerSecond;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

} // namespace quorvel::proc
