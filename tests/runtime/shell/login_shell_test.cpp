#include "runtime/shell/login_shell.h"

#include "platform/tools.h"

#include "forked_child.h"
#include "hang_deadline.h"
#include "test_home.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using namespace quorvel;

namespace {

TEST(LoginShell, TheAnswerIsWhatLiesBetweenTheMarkers) {
    const struct {
        QByteArray output;
        std::optional<QByteArray> answer;
    } cases[] = {
        {"B\n/usr/bin:/bin\nE\n", "/usr/bin:/bin"},
        {"Welcome back!\nB\n/usr/bin\nE\n\x1b[H\x1b[2J\x1b[3J", "/usr/bin"},
        {"no line end before it B\n/usr/bin\nE\n", "/usr/bin"},
        {"B\nfirst\nsecond\nE\n", "first\nsecond"},
        {"B\nE\n", ""},
        {"B\n\nE\n", ""},
        {"B\n/usr/bin\n", std::nullopt},
        {"B\n/usr/binE\n", std::nullopt},
        {"E\nB\n/usr/bin\n", std::nullopt},
        {"/usr/bin\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(markedAnswer(c.output, "B", "E"), c.answer) << c.output.constData();
}

// The process on a pseudo-terminal of its own, as a process started from a terminal window is: the terminal is its
// controlling terminal and its process group the terminal's foreground.
void takeTerminal(int master) {
    ::setsid();
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::ioctl(terminal, TIOCSCTTY, 0) != 0)
        ::_exit(3);
    ::dup2(terminal, STDIN_FILENO);
}

// Runs work in a child of the test that has a terminal of its own; gives its exit status. The terminal's output is
// read meanwhile, so that nothing written to it blocks.
int runOnTerminal(const std::function<int()>& work) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return -1;
    const pid_t child = testsupport::forkTestChild();
    if (child == 0) {
        takeTerminal(master);
        ::_exit(work());
    }
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 50) > 0) {
            char buffer[4096];
            if (::read(master, buffer, sizeof buffer) < 0)
                QThread::msleep(50);
        }
    }
    ::close(master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The first process whose command line has this argument.
std::optional<pid_t> processWithArgument(const QByteArray& argument) {
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
        QFile commandLine(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().split('\0').contains(argument))
            return pid_t(entry.toInt());
    }
    return std::nullopt;
}

// Started from a terminal, the app is in the terminal's foreground: an interactive shell in the background of that
// terminal would be stopped by it as soon as it reads it or takes it over, and answer nothing.
TEST(LoginShell, AnAppStartedFromATerminalGetsItsAnswer) {
    for (const QString& shell : {QStringLiteral("/bin/bash"), QStringLiteral("/usr/bin/zsh")}) {
        SCOPED_TRACE(shell.toStdString());
        tools::setPath(tools::Tool::loginShell, shell);
        const int status = runOnTerminal([] {
            const std::optional<QString> answer = loginShellAnswer(QStringLiteral("echo answered"), loginShellTimeLimit,
                                                                   QProcessEnvironment::systemEnvironment());
            return answer == QStringLiteral("answered") ? 0 : 1;
        });
        EXPECT_EQ(status, 0);
    }
}

// What the user's startup files start goes with the shell: at the time-out, when the app is killed while the shell
// runs, and, left in the background, once the shell has answered.
TEST(LoginShell, WhatTheStartupFilesStartEndsWithTheAppAndAtTheTimeOut) {
    for (const auto& [shell, startupFile] : {std::pair{"/bin/bash", ".bash_profile"}, {"/usr/bin/zsh", ".zprofile"}}) {
        SCOPED_TRACE(shell);
        tools::setPath(tools::Tool::loginShell, QString::fromLatin1(shell));
        // A sleep no other process has (its seconds carry this test's process id), and that outlasts every wait here.
        const auto startupSleep = [startupFile](int run, const char* after = "") {
            const QByteArray seconds = QByteArray::number(3600 + run) + '.' + QByteArray::number(::getpid());
            testsupport::writeFile(testsupport::home() + u'/' + QLatin1StringView(startupFile),
                                   "sleep " + seconds + after + '\n');
            return seconds;
        };

        const QByteArray timedOut = startupSleep(1);
        EXPECT_FALSE(loginShellAnswer(QStringLiteral("echo late"), std::chrono::milliseconds(500),
                                      QProcessEnvironment::systemEnvironment()));
        // Killed, it is gone once the signal has reached it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !processWithArgument(timedOut); }, testsupport::hangDeadlineMs));

        const QByteArray inTheBackground = startupSleep(3, " &");
        EXPECT_EQ(loginShellAnswer(QStringLiteral("echo answered"), loginShellTimeLimit,
                                   QProcessEnvironment::systemEnvironment()),
                  QStringLiteral("answered"));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !processWithArgument(inTheBackground); }, testsupport::hangDeadlineMs));
        if (const std::optional<pid_t> left = processWithArgument(inTheBackground))
            ::kill(*left, SIGKILL);

        const QByteArray killed = startupSleep(2);
        const pid_t app = testsupport::forkTestChild();
        if (app == 0) {
            loginShellAnswer(QStringLiteral("echo late"), std::chrono::minutes(1),
                             QProcessEnvironment::systemEnvironment());
            ::_exit(0);
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return processWithArgument(killed).has_value(); }, testsupport::hangDeadlineMs));
        ::kill(app, SIGKILL);
        ::waitpid(app, nullptr, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !processWithArgument(killed); }, testsupport::hangDeadlineMs));
        if (const std::optional<pid_t> left = processWithArgument(killed))
            ::kill(*left, SIGKILL);
        QFile::remove(testsupport::home() + u'/' + QLatin1StringView(startupFile));
    }
}

} // namespace
