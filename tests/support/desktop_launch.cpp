#include "desktop_launch.h"

#include "shell_run.h"
#include "test_home.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::testsupport {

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
    if (result.exitCode != 0 && result.output.isEmpty())
        return QStringLiteral("desktop-file-validate failed to run: %1").arg(result.exitCode);
    return QString::fromUtf8(result.output);
}

int gioLaunch(const QString& entryPath, const QStringList& arguments, const QMap<QString, QString>& extra) {
    QMap<QString, QString> env = desktopEnvironment();
    env.insert(extra);
    return runClean(QStringLiteral("/usr/bin/gio"), QStringList{QStringLiteral("launch"), entryPath} + arguments, env)
        .exitCode;
}

QList<QByteArray> recordedArguments(const QString& folder) {
    const QString args = folder + QStringLiteral("/args");
    const bool recorded = QTest::qWaitFor([&] { return QFile::exists(args); }, 15000);
    EXPECT_TRUE(recorded) << "nothing was started";
    if (!recorded)
        return {};
    QList<QByteArray> words = readFile(args).split('\0');
    words.removeLast();
    return words;
}

} // namespace quorvel::testsupport
