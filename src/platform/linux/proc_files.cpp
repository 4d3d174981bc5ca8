/*
 * Reads process facts straight from /proc: which ids exist, their status fields, executable and
 * start time. A process can end between any two reads, so the per-process lookups return none
 * instead of throwing. Start times stay in clock ticks since boot, the unit ticksSinceBoot also
 * gives, so both compare directly; launchDate turns them into calendar time with the boot time,
 * read once.
 */
#include "platform/linux/proc_files.h"

#include "platform/unique_fd.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ctime>
#include <unistd.h>

namespace quorvel::proc {
namespace {

QByteArray procPath(qint32 pid, const char* name) {
    return "/proc/" + QByteArray::number(pid) + '/' + name;
}

// Files in /proc generally report a size of zero, so the length is known only by reading to the
// end. An error midway discards what was read, while an empty file gives an empty array, not none.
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
    // Without a btime line this stays 0, and launch dates then count from 1970.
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
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return ids;
    while (const dirent* entry = ::readdir(proc)) {
        // Parsed by hand, as strtol costs more here than reading the directory.
        qint64 pid = 0;
        const char* cursor = entry->d_name;
        // The bound is tested before each digit, so pid stays far below the 64-bit limit. A longer
        // number leaves the loop above INT_MAX and is refused below, as is a name such as "12a",
        // whose cursor stops at the letter.
        while (*cursor >= '0' && *cursor <= '9' && pid <= INT_MAX)
            pid = pid * 10 + (*cursor++ - '0');
        if (cursor != entry->d_name && *cursor == '\0' && pid > 0 && pid <= INT_MAX)
            ids.append(qint32(pid));
    }
    ::closedir(proc);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<ProcessStat> stat(qint32 pid) {
    // Read for every process at every look at the process table, so it avoids allocating.
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (!fd.isValid())
        return std::nullopt;
    char content[2048];
    ssize_t length = 0;
    do {
        length = ::read(fd.get(), content, sizeof content - 1);
    } while (length < 0 && errno == EINTR);
    if (length <= 0)
        return std::nullopt;
    content[length] = '\0';
    // The command name in parentheses may hold spaces and parentheses of its own; the fields follow the last ")".
    const char* close = std::strrchr(content, ')');
    if (!close || close[1] != ' ')
        return std::nullopt;
    // fields[0] is field 3 (state), so field n is fields[n - 3].
    const char* fields[20] = {};
    int count = 0;
    for (const char* cursor = close + 2; *cursor && count < 20;) {
        fields[count++] = cursor;
        while (*cursor && *cursor != ' ')
            ++cursor;
        while (*cursor == ' ')
            ++cursor;
    }
    if (count < 20 || *fields[0] == ' ')
        return std::nullopt;
    ProcessStat result;
    result.pid = pid;
    result.state = *fields[0];
    // Each pointer runs on to the end of the line, but the conversion stops at the next space. By
    // the numbering above, the parent is field 4, the flags field 9 and the start time field 22,
    // the last one split out.
    result.parentPid = qint32(std::strtol(fields[1], nullptr, 10));
    result.flags = quint32(std::strtoul(fields[6], nullptr, 10));
    result.startTime = std::strtoull(fields[19], nullptr, 10);
    return result;
}

bool isRunning(qint32 pid, quint64 startTime) {
    // The id alone may have passed to a later process; the start time tells them apart.
    const std::optional<ProcessStat> status = stat(pid);
    return status && status->isStill(startTime);
}

std::optional<QByteArray> readFile(qint32 pid, const char* name) {
    return readWhole(procPath(pid, name));
}

std::optional<QByteArrayView> executableLink(qint32 pid, LinkBuffer& buffer) {
    // Built by hand: formatting the path with printf costs more than the readlink that follows.
    char path[32] = "/proc/";
    // Digits go in after the six characters of "/proc/", and five bytes stay reserved for "/exe"
    // with its closing zero.
    char* end = std::to_chars(path + 6, path + sizeof path - 5, pid).ptr;
    std::memcpy(end, "/exe", 5);
    const ssize_t length = ::readlink(path, buffer.data(), buffer.size());
    // readlink cuts a long target without saying so, so a completely filled buffer counts as a
    // failure.
    if (length <= 0 || length >= ssize_t(buffer.size()))
        return std::nullopt;
    // The kernel marks an executable that was replaced or removed while the process runs.
    const QByteArrayView deleted = " (deleted)";
    // The result points into the caller's buffer and holds only until that is reused.
    const QByteArrayView target(buffer.data(), length);
    return target.endsWith(deleted) ? target.chopped(deleted.size()) : target;
}

std::optional<QString> executable(qint32 pid) {
    LinkBuffer buffer;
    const std::optional<QByteArrayView> target = executableLink(pid, buffer);
    if (!target)
        return std::nullopt;
    return QFile::decodeName(target->toByteArray());
}

QDateTime launchDate(quint64 startTime) {
    static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    // Multiplying before dividing keeps the milliseconds: at 100 ticks per second, 12345 ticks
    // become 123450 ms after boot.
    const qint64 msecs = bootTime() * 1000 + qint64(startTime) * 1000 / ticksPerSecond;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

quint64 ticksSinceBoot() {
    static const auto ticksPerSecond = quint64(::sysconf(_SC_CLK_TCK));
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    // At 100 ticks per second a tick is 10,000,000 ns, so 5.379 s gives 500 + 37 = 537, rounded
    // down.
    return quint64(now.tv_sec) * ticksPerSecond + quint64(now.tv_nsec) / (1000000000ULL / ticksPerSecond);
}

} // namespace quorvel::proc
