#include "runtime/shell/login_shell.h"

#include "platform/tools.h"

#include <QProcess>
#include <QStringDecoder>
#include <QUuid>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace quorvel {
namespace {

// Runs the login shell (its arguments) and ends with its status; told to end (the app that started it has ended),
// it kills its process group, and with it the shell and everything the shell's startup files started there.
constexpr char sentry[] = "trap 'kill -KILL 0' TERM; \"$@\" & wait $!";

} // namespace

std::optional<QByteArray> markedAnswer(const QByteArray& output, const QByteArray& begin, const QByteArray& end) {
    const QByteArray opening = begin + '\n';
    const QByteArray closing = '\n' + end + '\n';
    const qsizetype start = output.indexOf(opening);
    if (start < 0)
        return std::nullopt;
    const qsizetype from = start + opening.size();
    // The answer may be empty, and then the closing marker's line end is the opening one's.
    if (output.sliced(from).startsWith(end + '\n'))
        return QByteArray();
    const qsizetype stop = output.indexOf(closing, from);
    if (stop < 0)
        return std::nullopt;
    return output.sliced(from, stop - from);
}

std::optional<QString> loginShellAnswer(const QString& command, std::chrono::milliseconds timeLimit,
                                        const QProcessEnvironment& environment) {
    const QByteArray begin = "quorvel-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    const QByteArray end = "quorvel-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QProcess shell;
    shell.setProcessEnvironment(environment);
    shell.setStandardInputFile(QProcess::nullDevice());
    shell.setStandardErrorFile(QProcess::nullDevice());
    // A session of its own, without a controlling terminal: started from a terminal, the app's terminal would stop an
    // interactive shell that reads it or takes it over in the background. Its process group is the session's, so
    // that whatever its startup files started goes with it on a time-out, and with the app: the sentry (below) kills
    // the group when the thread that started it ends.
    shell.setChildProcessModifier([parent = ::getpid()] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
    });
    // Every shell a user may log in with, fish and the csh family among them, reads these lines alike.
    shell.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QString::fromLatin1(sentry), QStringLiteral("sh"), tools::path(tools::Tool::loginShell),
         QStringLiteral("-ilc"),
         QStringLiteral("echo %1; %2; echo %3").arg(QString::fromLatin1(begin), command, QString::fromLatin1(end))});
    if (!shell.waitForStarted())
        return std::nullopt;
    // The session's process group: kill(-0) would end our own.
    const pid_t group = pid_t(shell.processId());
    const bool finished = shell.waitForFinished(int(timeLimit.count()));
    // What the startup files left running in the background goes too: the answer is all the app asked for.
    if (group > 0)
        ::kill(-group, SIGKILL);
    if (!finished) {
        shell.waitForFinished();
        return std::nullopt;
    }
    const std::optional<QByteArray> answer = markedAnswer(shell.readAllStandardOutput(), begin, end);
    if (!answer)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*answer);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace quorvel
