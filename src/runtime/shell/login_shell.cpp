#include "runtime/shell/login_shell.h"

#include "platform/child_lifetime.h"
#include "platform/tools.h"

#include <QProcess>
#include <QStringDecoder>
#include <QUuid>

#include <csignal>
#include <unistd.h>

namespace quorvel {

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
    // Its own process group, so that whatever its startup files started goes with it on a time-out; and it ends
    // with the app.
    shell.setChildProcessModifier([parent = ::getpid()] {
        ::setpgid(0, 0);
        endWithParent(parent);
    });
    // Every shell a user may log in with, fish and the csh family among them, reads these lines alike.
    shell.start(
        tools::path(tools::Tool::loginShell),
        {QStringLiteral("-ilc"),
         QStringLiteral("echo %1; %2; echo %3").arg(QString::fromLatin1(begin), command, QString::fromLatin1(end))});
    if (!shell.waitForStarted())
        return std::nullopt;
    if (!shell.waitForFinished(int(timeLimit.count()))) {
        // A shell that ended meanwhile has no id left, and kill(-0) would end our own process group.
        if (const qint64 pid = shell.processId(); pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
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
