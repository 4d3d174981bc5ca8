#include "runtime/shell/login_shell.h"

#include "platform/child_lifetime.h"
#include "platform/tools.h"

#include <QProcess>
#include <QStringDecoder>

#include <csignal>
#include <unistd.h>

namespace quorvel {

std::optional<QString> loginShellAnswer(const QString& command, std::chrono::milliseconds timeLimit,
                                        const QProcessEnvironment& environment) {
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
    shell.start(tools::path(tools::Tool::zsh), {QStringLiteral("-ilc"), command});
    if (!shell.waitForStarted())
        return std::nullopt;
    if (!shell.waitForFinished(int(timeLimit.count()))) {
        // A shell that ended meanwhile has no id left, and kill(-0) would end our own process group.
        if (const qint64 pid = shell.processId(); pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        shell.waitForFinished();
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(shell.readAllStandardOutput());
    if (decoder.hasError())
        return std::nullopt;
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return std::nullopt;
    QString last = lines.last();
    while (!last.isEmpty() && (last.front() == u' ' || last.front() == u'\t'))
        last.remove(0, 1);
    while (!last.isEmpty() && (last.back() == u' ' || last.back() == u'\t'))
        last.chop(1);
    return last;
}

} // namespace quorvel
