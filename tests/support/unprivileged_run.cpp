/*
 * Runs a test body in a forked child that has given up its power over file permissions, and
 * carries the outcome back through a pipe. The child drops the capabilities, runs the body with
 * its test results intercepted, and writes the failures and the value as one serialized report.
 * The parent reads that report up to a deadline, then reaps the child, and records the failures as
 * its own. The order matters: the pipe is drained before the wait, since a child with a report
 * larger than the pipe's buffer could not finish writing otherwise.
 */
#include "unprivileged_run.h"

#include "forked_child.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QIODevice>
#include <QList>
#include <QString>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::testsupport {
namespace {

constexpr int droppedCapabilities[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_SYS_PTRACE};

// Version 3 of the interface splits each set into two 32-bit words, hence the array. Process id 0
// in the header means the caller itself.
struct CapabilitySets {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
};

bool readCapabilities(CapabilitySets& sets) {
    return ::syscall(SYS_capget, &sets.header, sets.data) == 0;
}

// Drops the capabilities from the bounding set first (so that a program the child runs cannot get them back, as a
// root process otherwise would at exec), then from the process's own sets. A normal user may not change the bounding
// set and has nothing to drop there.
QString dropFileOverride() {
    for (const int capability : droppedCapabilities)
        ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
    CapabilitySets sets;
    if (!readCapabilities(sets))
        return QStringLiteral("capget: ") + QString::fromLocal8Bit(std::strerror(errno));
    for (const int capability : droppedCapabilities) {
        // Picks word and bit from the capability's number: CAP_SYS_PTRACE is 19, so 19 / 32 gives
        // word 0 and 19 % 32 gives bit 19.
        const unsigned bit = 1u << (capability % 32);
        __user_cap_data_struct& word = sets.data[capability / 32];
        word.effective &= ~bit;
        word.permitted &= ~bit;
        word.inheritable &= ~bit;
    }
    if (::syscall(SYS_capset, &sets.header, sets.data) != 0)
        return QStringLiteral("capset: ") + QString::fromLocal8Bit(std::strerror(errno));
    // Reads the sets afresh from the kernel instead of relying on the call's result. Only
    // CAP_DAC_OVERRIDE is looked at.
    if (hasFileOverride())
        return QStringLiteral("the file-permission override is still in force");
    return {};
}

struct ChildFailure {
    QString file;
    int line = 0;
    QString message;
    bool fatal = false;
};

// The order and the integer widths here must match decode: the count, four fields for each
// failure, then the value.
QByteArray encode(const QList<ChildFailure>& failures, const QByteArray& value) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(failures.size());
    for (const ChildFailure& failure : failures)
        out << failure.file << qint32(failure.line) << failure.message << failure.fatal;
    out << value;
    return bytes;
}

bool decode(const QByteArray& bytes, QList<ChildFailure>& failures, QByteArray& value) {
    QDataStream in(bytes);
    qint32 count = 0;
    in >> count;
    // The status check stops the loop on a report that ends early, whatever count it announced.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        ChildFailure failure;
        qint32 line = 0;
        in >> failure.file >> line >> failure.message >> failure.fatal;
        failure.line = line;
        failures.append(failure);
    }
    in >> value;
    // Empty or shortened input leaves the stream past its end, which is how a child that wrote no
    // full report is noticed.
    return in.status() == QDataStream::Ok;
}

void writeWhole(int fd, const QByteArray& bytes) {
    // A write may take only part of the bytes, so the loop goes on from where the last one
    // stopped. On an error it gives up, and the parent then finds the report cut short.
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return;
        written += put;
    }
}

// In the child: runs the body with every test result it reports caught, sends the results and the value through the
// pipe and ends without running this process's exit handlers, which belong to the parent (the temporary home's
// removal among them).
[[noreturn]] void runChild(int out, const std::function<QByteArray()>& body) {
    QList<ChildFailure> failures;
    QByteArray value;
    const QString dropped = dropFileOverride();
    // The body is not run at all in this case: with the override in force its results would mean
    // nothing.
    if (!dropped.isEmpty()) {
        failures.append({QStringLiteral(__FILE__), __LINE__,
                         QStringLiteral("Could not drop the file-permission override: ") + dropped, true});
    } else {
        ::testing::TestPartResultArray results;
        {
            // Both: the reporter of this thread comes first, and may be one the parent had put in place.
            const ::testing::ScopedFakeTestPartResultReporter allThreads(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
            const ::testing::ScopedFakeTestPartResultReporter thisThread(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            // Inside the reporters' scope, so that a thrown exception becomes a caught result like
            // the body's own failures. Outside it, the failure would be recorded only in the
            // child's copy of the test.
            try {
                value = body();
            } catch (const std::exception& error) {
                ADD_FAILURE() << "The unprivileged body threw: " << error.what();
            } catch (...) {
                ADD_FAILURE() << "The unprivileged body threw something that is not an exception";
            }
        }
        for (int i = 0; i < results.size(); ++i) {
            const ::testing::TestPartResult& result = results.GetTestPartResult(i);
            // Successes are left out, since a non-empty list is what marks the run as failed.
            if (!result.failed())
                continue;
            failures.append({QString::fromUtf8(result.file_name() ? result.file_name() : "unknown"),
                             result.line_number(), QString::fromUtf8(result.message()), result.fatally_failed()});
        }
    }
    // A value is sent only when there are no failures, which gives the callers their empty result
    // for a failed body.
    writeWhole(out, encode(failures, failures.isEmpty() ? value : QByteArray()));
    ::close(out);
    ::_exit(failures.isEmpty() ? 0 : 1);
}

// Reads the pipe to its end, or until the deadline; false when the deadline came first.
bool readUntilClosed(int in, QByteArray& bytes, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    char buffer[4096];
    for (;;) {
        // The deadline covers the whole read: each round waits only for what is left, so a child
        // that sends a little at a time cannot extend it.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd ready{in, POLLIN, 0};
        const int polled = ::poll(&ready, 1, int(left));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return false;
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means that every write end is closed. A read error ends the loop in the same way
        // and leaves it to decode to judge the bytes.
        if (got <= 0)
            return true;
        bytes.append(buffer, got);
    }
}

// Builds the assertion by hand because ADD_FAILURE would name this function's file and line. Even
// a fatal failure does not return from here, so the caller's loop reports the rest too.
void report(const ChildFailure& failure) {
    const QByteArray file = failure.file.toUtf8();
    ::testing::internal::AssertHelper(failure.fatal ? ::testing::TestPartResult::kFatalFailure
                                                    : ::testing::TestPartResult::kNonFatalFailure,
                                      file.constData(), failure.line, "") =
        ::testing::Message() << "[unprivileged] " << failure.message.toStdString();
}

QByteArray runInChild(const std::function<QByteArray()>& body, int timeoutMs) {
    int ends[2];
    // Close-on-exec keeps the write end out of programs the body starts; one still running would
    // otherwise hold the pipe open after the child has ended.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
        return {};
    }
    const pid_t child = forkTestChild();
    if (child < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        ::close(ends[0]);
        ::close(ends[1]);
        return {};
    }
    if (child == 0) {
        ::close(ends[0]);
        // Does not return, so the code below runs in the parent alone. The parent closes its own
        // write end next, without which the read would never see the end of the pipe.
        runChild(ends[1], body);
    }
    ::close(ends[1]);
    QByteArray bytes;
    const bool finished = readUntilClosed(ends[0], bytes, timeoutMs);
    ::close(ends[0]);
    if (!finished)
        ::kill(child, SIGKILL);
    int status = 0;
    // Reaps the child on every path, the killed one included, so that no zombie stays behind.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Checked before the signal, because a child killed at the deadline would otherwise be
    // reported as having died of SIGKILL.
    if (!finished) {
        ADD_FAILURE() << "The unprivileged body was still running after " << timeoutMs << " ms";
        return {};
    }
    // A crashed child leaves an incomplete report as well, so the signal is checked before
    // decoding to name the actual cause.
    if (WIFSIGNALED(status)) {
        ADD_FAILURE() << "The unprivileged body died of signal " << WTERMSIG(status) << " ("
                      << strsignal(WTERMSIG(status)) << ")";
        return {};
    }
    QList<ChildFailure> failures;
    QByteArray value;
    if (!decode(bytes, failures, value)) {
        ADD_FAILURE() << "The unprivileged body's report was cut short (exit status " << WEXITSTATUS(status) << ")";
        return {};
    }
    for (const ChildFailure& failure : failures)
        report(failure);
    // runChild exits with 1 only when its report holds a failure; this catches a status that
    // disagrees with the report.
    if (failures.isEmpty() && WEXITSTATUS(status) != 0)
        ADD_FAILURE() << "The unprivileged body ended with exit status " << WEXITSTATUS(status);
    return value;
}

} // namespace

bool hasFileOverride() {
    CapabilitySets sets;
    // Capabilities that cannot be read count as no override.
    if (!readCapabilities(sets))
        return false;
    return (sets.data[CAP_DAC_OVERRIDE / 32].effective & (1u << (CAP_DAC_OVERRIDE % 32))) != 0;
}

void runUnprivileged(const std::function<void()>& body, int timeoutMs) {
    runInChild(
        [&body] {
            body();
            return QByteArray();
        },
        timeoutMs);
}

QByteArray unprivilegedValue(const std::function<QByteArray()>& body, int timeoutMs) {
    return runInChild(body, timeoutMs);
}

} // namespace quorvel::testsupport
