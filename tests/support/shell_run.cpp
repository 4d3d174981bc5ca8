#include "shell_run.h"

#include "hang_deadline.h"
#include "test_home.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <unistd.h>

namespace quorvel::testsupport {

ShellResult runClean(const QString& program, const QStringList& arguments, const QMap<QString, QString>& env) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // A session of its own, without the terminal the tests may run from, as a terminal window's script has one of
    // its own: an interactive shell in the background of the tests' terminal would stop there.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(program, arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput()};
}

QMap<QString, QString> parseEnvironment(const QByteArray& nulSeparated) {
    QMap<QString, QString> result;
    for (const QByteArray& record : nulSeparated.split('\0')) {
        const qsizetype equals = record.indexOf('=');
        if (equals > 0)
            result.insert(QString::fromUtf8(record.left(equals)), QString::fromUtf8(record.mid(equals + 1)));
    }
    return result;
}

QString writeRecorder(const QString& folder) {
    const QString path = folder + QStringLiteral("/recorder.sh");
    writeFile(path, QStringLiteral("#!/bin/sh\n"
                                   "dir='%1'\n"
                                   "echo $$ > \"$dir/pid.part\" && mv \"$dir/pid.part\" \"$dir/pid\"\n"
                                   "env -0 > \"$dir/env.part\" && mv \"$dir/env.part\" \"$dir/env\"\n"
                                   "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$dir/args.part\"\n"
                                   // The last step runs as the recorder's own process, whose end is then its end.
                                   "exec mv \"$dir/args.part\" \"$dir/args\"\n")
                        .arg(folder)
                        .toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return path;
}

bool waitForRecorderEnd(const QString& folder) {
    const QString args = folder + QStringLiteral("/args");
    if (!QTest::qWaitFor([&] { return QFile::exists(args); }, hangDeadlineMs))
        return false;
    const QString stat =
        QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(readFile(folder + QStringLiteral("/pid")).trimmed()));
    // Ended once it is gone or a zombie its parent has yet to reap.
    return QTest::qWaitFor(
        [&] {
            QFile file(stat);
            if (!file.open(QIODevice::ReadOnly))
                return true;
            const QByteArray line = file.readAll();
            const qsizetype close = line.lastIndexOf(')');
            return close < 0 || line.mid(close + 2, 1) == "Z";
        },
        hangDeadlineMs);
}

} // namespace quorvel::testsupport
