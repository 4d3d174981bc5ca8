/*
 * Runs the desktop's validator and launcher as child processes on an entry file and turns their
 * output or exit code into values a test can compare. A launch gets an environment built up from
 * nothing, so the session around the tests does not reach the started program. gioLaunch waits for
 * gio alone; what the program received is read afterwards from its recorder's folder.
 */
#include "desktop_launch.h"

#include "shell_run.h"
#include "test_home.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace quorvel::testsupport {

// A variable that is unset here is passed on as set but empty.
QMap<QString, QString> desktopEnvironment() {
    return {
        {QStringLiteral("XDG_DATA_HOME"), qEnvironmentVariable("XDG_DATA_HOME")},
        {QStringLiteral("XDG_CONFIG_HOME"), qEnvironmentVariable("XDG_CONFIG_HOME")},
        {QStringLiteral("XDG_CACHE_HOME"), qEnvironmentVariable("XDG_CACHE_HOME")},
        {QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR")},
    };
}

QString validationReport(const QString& entryPath) {
    const ShellResult result = runClean(QStringLiteral("/usr/bin/desktop-file-validate"), {entryPath});
    // Without this, a failure that printed nothing would give an empty report, which reads as a
    // pass.
    if (result.exitCode != 0 && result.output.isEmpty())
        return QStringLiteral("desktop-file-validate failed to run: %1").arg(result.exitCode);
    return QString::fromUtf8(result.output);
}

int gioLaunch(const QString& entryPath, const QStringList& arguments, const QMap<QString, QString>& extra) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    QMap<QString, QString> env = desktopEnvironment();
    // On a shared key the caller's value wins, even for HOME and PATH, as the loop below runs
    // after those were set.
    env.insert(extra);
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    QProcess gio;
    gio.setProcessEnvironment(environment);
    // The program gio starts keeps gio's output: not a pipe that closes when gio ends, which would end the program at
    // its first message, as no desktop does.
    gio.setStandardOutputFile(QProcess::nullDevice());
    gio.setStandardErrorFile(QProcess::nullDevice());
    gio.start(QStringLiteral("/usr/bin/gio"), QStringList{QStringLiteral("launch"), entryPath} + arguments);
    // Not starting, running past 30 seconds and crashing all give -1, which no exit code can be.
    if (!gio.waitForFinished(30000) || gio.exitStatus() != QProcess::NormalExit)
        return -1;
    return gio.exitCode();
}

QList<QByteArray> recordedArguments(const QString& folder) {
    const bool recorded = waitForRecorderEnd(folder);
    EXPECT_TRUE(recorded) << "nothing was started, or it did not end";
    if (!recorded)
        return {};
    QList<QByteArray> words = readFile(folder + QStringLiteral("/args")).split('\0');
    // The split leaves an empty piece after the last NUL: "a\0b\0" gives "a", "b" and "".
    words.removeLast();
    return words;
}

} // namespace quorvel::testsupport
