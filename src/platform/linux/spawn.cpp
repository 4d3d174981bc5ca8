/*
 * Starts a program with fork and execve, and learns through a close-on-exec pipe whether the exec
 * worked. A successful exec closes the child's end, so the parent reads end of file; a failed one
 * sends its errno, which spawn throws as an Error. The argument and environment arrays are built
 * before the fork, because the child must not allocate before exec.
 */
#include "platform/linux/spawn.h"

#include "platform/error.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quorvel::proc {
namespace {

// Runs in the child between fork and exec, so only async-signal-safe calls; reports errno through the pipe.
[[noreturn]] void execChild(const char* path, char* const* argv, char* const* envp, int devNull, int errorPipe,
                            int highestFd) {
    // Exec itself resets caught signals but leaves ignored ones ignored, so each is reset here;
    // the call merely fails for SIGKILL and SIGSTOP.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &defaultAction, nullptr);
    // The signal mask survives exec too: a blocked SIGTERM would stay blocked in the new program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    ::setsid();
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
    // Marks the descriptors close-on-exec rather than closing them, so errorPipe can still carry a
    // failure. Where the call fails, the loop closes all but errorPipe, which pipe2 already made
    // close-on-exec.
    if (::syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */) != 0) {
        for (int fd = 3; fd <= highestFd; ++fd) {
            if (fd != errorPipe)
                ::close(fd);
        }
    }
    ::execve(path, argv, envp);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(errorPipe, &error, sizeof error);
    ::_exit(127);
}

Error startError(const QString& program, int error) {
    return Error(error, QStringLiteral("Cannot start “%1”: %2").arg(program, QString::fromLocal8Bit(strerror(error))));
}

// The pointers reach into the strings, which must outlive them unchanged; the final null ends the
// list for execve.
std::vector<char*> pointersTo(std::vector<QByteArray>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (QByteArray& string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

QList<QByteArray> overlaidEnvironment(const QMap<QString, QString>& variables, const QSet<QString>& cleared) {
    QMap<QByteArray, QByteArray> overlay;
    for (auto it = variables.begin(); it != variables.end(); ++it) {
        if (!it.key().isEmpty() && !it.key().contains(u'='))
            overlay.insert(it.key().toUtf8(), it.value().toUtf8());
    }
    QSet<QByteArray> left;
    for (const QString& name : cleared)
        left.insert(name.toUtf8());
    QList<QByteArray> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QByteArray text(*entry);
        const QByteArray name = text.left(text.indexOf('='));
        // A name both cleared and given is dropped here and comes back below with its new value.
        if (!overlay.contains(name) && !left.contains(name))
            result.append(text);
    }
    for (auto it = overlay.begin(); it != overlay.end(); ++it)
        result.append(it.key() + '=' + it.value());
    return result;
}

SpawnedProcess spawn(const QString& program, const QStringList& arguments, const QList<QByteArray>& environment) {
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> argvStrings{path};
    for (const QString& argument : arguments)
        argvStrings.push_back(argument.toUtf8());
    std::vector<QByteArray> envStrings(environment.begin(), environment.end());
    const std::vector<char*> argv = pointersTo(argvStrings);
    const std::vector<char*> envp = pointersTo(envStrings);

    UniqueFd devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
    int pipeEnds[2];
    if (!devNull.isValid() || ::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw startError(program, errno);
    UniqueFd readEnd(pipeEnds[0]);
    UniqueFd writeEnd(pipeEnds[1]);
    // Bounds the child's fallback loop: a limit of 1024 gives 1023, an unlimited or huge one
    // 65535.
    rlimit limit{};
    const int highestFd = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                              ? int(std::min<rlim_t>(limit.rlim_cur, 65536)) - 1
                              : 65535;

    const pid_t pid = ::fork();
    if (pid < 0)
        throw startError(program, errno);
    if (pid == 0)
        execChild(path.constData(), argv.data(), envp.data(), devNull.get(), writeEnd.get(), highestFd);

    // While the parent held its own copy open, the read below would never see end of file after a
    // successful exec.
    writeEnd.reset();
    int childError = 0;
    ssize_t count;
    do {
        count = ::read(readEnd.get(), &childError, sizeof childError);
    } while (count < 0 && errno == EINTR);
    // Bytes arrive only on failure; the child is then exiting and is reaped here, as the caller
    // gets no pid for it.
    if (count > 0) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        throw startError(program, childError);
    }
    SpawnedProcess spawned;
    spawned.pid = pid;
    spawned.pidfd.reset(int(::syscall(SYS_pidfd_open, pid, 0)));
    return spawned;
}

} // namespace quorvel::proc
