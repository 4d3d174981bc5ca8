#include "fake_window_activation.h"
#include "hang_deadline.h"
#include "test_home.h"

#include "platform/file_ops.h"
#include "platform/linux/linux_workspace.h"
#include "platform/linux/proc_files.h"
#include "platform/linux/script_process.h"
#include "platform/property_list.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

constexpr int timeout = hangDeadlineMs;

using Line = proc::Shebang;
using Launch = proc::ScriptLaunch;

TEST(ScriptProcess, ReadsTheInterpreterLineAsTheKernelDoes) {
    const QList<std::pair<QByteArray, std::optional<Line>>> cases{
        {"#!/bin/sh\nread line\n", Line{"/bin/sh", {}}},
        {"#! /bin/sh -e \nexit\n", Line{"/bin/sh", "-e"}},
        // One argument, however many words: the kernel does not split it.
        {"#!\t/usr/bin/env  -S zsh -f\t\n", Line{"/usr/bin/env", "-S zsh -f"}},
        {"#!/bin/bash", Line{"/bin/bash", {}}},
        // A line end written by another system is part of the argument, as the kernel passes it.
        {"#!/bin/sh -e\r\n", Line{"/bin/sh", "-e\r"}},
        {QByteArray("#!/bin/sh\0 -x\n", 14), Line{"/bin/sh", {}}},
        {"#!sh\n", std::nullopt},
        {"#!\n/bin/sh\n", std::nullopt},
        {"# !/bin/sh\n", std::nullopt},
        {"\xef\xbb\xbf#!/bin/sh\n", std::nullopt},
        {"#", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [head, line] : cases)
        EXPECT_EQ(proc::parseShebang(head), line) << head.toStdString();
}

TEST(ScriptProcess, EnvRunsTheProgramItNamesAfterTheVariablesItSets) {
    const Launch env{"/usr/bin/env", {}};
    const auto throughEnv = [](const QByteArray& argument) { return Launch{"/usr/bin/env", {argument}}; };
    const QList<std::pair<Line, QList<Launch>>> cases{
        {{"/bin/sh", {}}, {{"/bin/sh", {}}}},
        {{"/bin/sh", "-e"}, {{"/bin/sh", {"-e"}}}},
        {{"/usr/bin/env", "zsh"}, {throughEnv("zsh"), {"zsh", {}}}},
        {{"/usr/bin/env", "/opt/zsh"}, {throughEnv("/opt/zsh"), {"/opt/zsh", {}}}},
        {{"/usr/bin/env", "-S zsh -f"}, {throughEnv("-S zsh -f"), {"zsh", {"-f"}}}},
        {{"/usr/bin/env", "-S\tPATH=/opt/bin  zsh -f -e"},
         {throughEnv("-S\tPATH=/opt/bin  zsh -f -e"), {"zsh", {"-f", "-e"}}}},
        // What env makes of quotes, escapes, variables, comments and its other options is not followed.
        {{"/usr/bin/env", "-S zsh '-f'"}, {throughEnv("-S zsh '-f'")}},
        {{"/usr/bin/env", "-S ${SHELL}"}, {throughEnv("-S ${SHELL}")}},
        {{"/usr/bin/env", "-S zsh # comment"}, {throughEnv("-S zsh # comment")}},
        {{"/usr/bin/env", "-i zsh"}, {throughEnv("-i zsh")}},
        {{"/usr/bin/env", "A=1"}, {throughEnv("A=1")}},
        {{"/usr/bin/env", {}}, {env}},
        {{"/opt/bin/myenv", "zsh"}, {{"/opt/bin/myenv", {"zsh"}}}},
    };
    for (const auto& [line, launches] : cases)
        EXPECT_EQ(proc::scriptLaunches(line), launches)
            << line.interpreter.toStdString() << ' ' << line.argument.toStdString();
}

TEST(ScriptProcess, TheScriptIsWhereTheProgramTakesItAfterItsOptions) {
    struct Case {
        QList<QByteArray> commandLine;
        QList<QByteArray> leading;
        qsizetype position;
    };
    const QList<Case> cases{
        {{"/bin/sh", "/A.app/Contents/MacOS/run"}, {}, 1},
        {{"/bin/sh", "-e", "/A.app/Contents/MacOS/run"}, {"-e"}, 2},
        // A line's argument that is no option, as a multi-call program takes its applet's name.
        {{"/bin/busybox", "sh", "/A.app/Contents/MacOS/run"}, {"sh"}, 2},
        {{"/bin/busybox", "sh", "/A.app/Contents/MacOS/run"}, {}, 1},
        {{"bash", "-x", "-e", "/A.app/Contents/MacOS/run"}, {}, 3},
        {{"bash", "--", "-run"}, {}, 2},
        {{"bash", "-", "/A.app/Contents/MacOS/run"}, {}, 1},
        {{"bash", "-c", "read line", "/A.app/Contents/MacOS/run"}, {}, 2},
        // A viewer's argument sits where an interpreter's script would: only the executable tells them apart.
        {{"tail", "-f", "/A.app/Contents/MacOS/run"}, {}, 2},
        {{"bash"}, {}, 1},
    };
    for (const Case& each : cases)
        EXPECT_EQ(proc::scriptPosition(each.commandLine, each.leading), each.position)
            << QByteArrayList(each.commandLine).join(' ').toStdString();
}

// The file a process runs once it has started, as its "exe" link names it.
QString runningFile(qint32 pid) {
    return proc::executable(pid).value_or(QString());
}

// Whether the process is done with its exec into this file. In the middle of an exec the "exe" link already names
// the new file while the arguments are not yet in place; they are once the command line shows the script.
bool ranInto(qint32 pid, const QString& file, const QString& script) {
    const std::optional<QByteArray> commandLine = proc::readFile(pid, "cmdline");
    return runningFile(pid) == file && commandLine && commandLine->split('\0').contains(QFile::encodeName(script));
}

// A bundle "<name>.app" in the test's Applications whose executable is a script with this first line; gives the
// script.
QString makeScriptBundle(const QString& name, const QByteArray& line) {
    const QString app = home() + QStringLiteral("/Applications/") + name + QStringLiteral(".app");
    writeFile(app + QStringLiteral("/Contents/Info.plist"),
              plist::serialize(QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.run")},
                                           {QStringLiteral("CFBundleExecutable"), QStringLiteral("run")}},
                               plist::Format::Xml));
    const QString script = app + QStringLiteral("/Contents/MacOS/run");
    writeFile(script, line + "\nread line\n");
    files::setMode(script, 0755);
    return script;
}

// Real processes, each with the script of a bundle as an argument: only those whose executable is the interpreter the
// script's line names, given the script where it takes one, run the bundle.
TEST(ScriptProcess, AProcessRunsABundlesScriptOnlyWhenItsExecutableIsTheLinesInterpreter) {
    // An interpreter of the test's own, to be replaced or removed while a script runs through it. A "#!" line ends
    // its interpreter's path at the first space, which the test's home holds.
    const QTemporaryDir interpreters(QDir::tempPath() + QStringLiteral("/quorvel-interpreters-XXXXXX"));
    ASSERT_TRUE(interpreters.isValid());
    const QString ownShell = interpreters.path() + QStringLiteral("/sh");
    const QString dash = QFileInfo(QStringLiteral("/bin/sh")).canonicalFilePath();
    files::copyItem(dash, ownShell);
    // A PATH whose "zsh" is bash: env runs what the process's own PATH finds.
    const QString otherPath = makeFolder(home() + QStringLiteral("/other bin"));
    makeLink(QStringLiteral("/usr/bin/bash"), otherPath + QStringLiteral("/zsh"));

    enum class Then { nothing, replaceInterpreter, removeInterpreter };
    struct Case {
        QByteArray line;
        // What is started; "S" stands for the script.
        QStringList command;
        // The executable the process ends up running.
        QString runs;
        bool runsTheBundle;
        QString pathFirst = {};
        Then then = Then::nothing;
    };
    const QList<Case> cases{
        // On Debian /bin is a link to /usr/bin, and /bin/sh one to dash: the line names a link to the executable.
        {"#!/bin/sh", {"S"}, "/bin/sh", true},
        {"#!/bin/zsh", {"S"}, "/usr/bin/zsh", true},
        {"#!/usr/bin/env zsh", {"S"}, "/usr/bin/zsh", true},
        {"#!/usr/bin/env -S zsh -f", {"S"}, "/usr/bin/zsh", true},
        {"#!/usr/bin/env zsh", {"S"}, "/usr/bin/bash", true, otherPath},
        {"#!/bin/sh -e", {"S"}, "/bin/sh", true},
        {"#!/bin/bash", {"/bin/bash", "-e", "S"}, "/usr/bin/bash", true},
        {"#!/bin/bash", {"/bin/sh", "S"}, "/bin/sh", false},
        {"#!/usr/bin/env zsh", {"/bin/bash", "S"}, "/usr/bin/bash", false},
        {"#!/bin/sh", {"/bin/sh", "-c", "read line", "S"}, "/bin/sh", false},
        {"#!/bin/sh", {"/usr/bin/tail", "-f", "S"}, "/usr/bin/tail", false},
        {"#!/bin/sh", {"/usr/bin/tail", "-n", "1", "-f", "--", "S"}, "/usr/bin/tail", false},
        // An interpreter upgraded in place still names the file the process runs; one removed names none.
        {"#!" + ownShell.toUtf8(), {"S"}, ownShell, true, {}, Then::replaceInterpreter},
        {"#!" + ownShell.toUtf8(), {"S"}, ownShell, false, {}, Then::removeInterpreter},
    };
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const Case& each = cases[index];
        SCOPED_TRACE(QStringLiteral("%1: %2 run as %3")
                         .arg(index)
                         .arg(QString::fromUtf8(each.line), each.command.join(u' '))
                         .toStdString());
        const QString script = makeScriptBundle(QStringLiteral("Case %1").arg(index), each.line);
        QStringList command = each.command;
        command.replaceInStrings(QRegularExpression(QStringLiteral("^S$")), script);
        QProcess process;
        if (!each.pathFirst.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("PATH"), each.pathFirst + QStringLiteral(":/usr/bin:/bin"));
            process.setProcessEnvironment(environment);
        }
        process.start(command.first(), command.mid(1));
        ASSERT_TRUE(process.waitForStarted());
        const qint32 pid = qint32(process.processId());
        const QString runs = QFileInfo(each.runs).canonicalFilePath();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ranInto(pid, runs, script); }, timeout))
            << runningFile(pid).toStdString();
        if (each.then != Then::nothing) {
            files::removeItem(ownShell);
            if (each.then == Then::replaceInterpreter)
                files::copyItem(dash, ownShell);
        }

        // A workspace of its own each time, so that nothing is remembered of an earlier look.
        LinuxWorkspace workspace(std::make_unique<FakeWindowActivation>(), 3600000);
        const std::optional<RunningApplication> app = workspace.runningApplication(pid);
        EXPECT_EQ(app.has_value(), each.runsTheBundle);
        if (app) {
            EXPECT_EQ(app->bundleURL,
                      QFileInfo(script).absolutePath().chopped(QStringLiteral("/Contents/MacOS").size()));
        }
        process.kill();
        process.waitForFinished();
    }
}

} // namespace
