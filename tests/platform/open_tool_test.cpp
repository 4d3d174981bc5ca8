/*
 * Runs the real open tool as a separate process and reads what it started from log files. A shell
 * script stands in for xdg-open, and others stand in for apps; each appends its arguments to a
 * log, so both the receiver and the exact arguments can be checked. Exit codes separate a failed
 * open, 1, from wrong arguments, 2.
 */
#include "hang_deadline.h"
#include "test_home.h"

#include "platform/file_ops.h"
#include "platform/property_list.h"
#include "platform/tools.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// A program that appends its arguments, one per line and then "--", to a log file.
QString makeRecorder(const QString& path, const QString& log) {
    // The closing "--" marks the end of one run, so two items in one run differ from two runs, and
    // a run without arguments still leaves a trace. QString::arg replaces both %1 and leaves
    // printf's %s alone.
    testsupport::writeFile(path, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1'\n"
                                                "echo -- >> '%1'\n")
                                     .arg(log)
                                     .toUtf8());
    // The script is started directly as a program, which needs the execute permission.
    files::setMode(path, 0755);
    return path;
}

class OpenTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The desktop's opener is a recorder found first on the search path.
        const QString bin = testsupport::makeFolder(testsupport::home() + QStringLiteral("/fakebin"));
        makeRecorder(bin + QStringLiteral("/xdg-open"), xdgLog);
    }

    // Gives the tool's exit code, or -1 when it did not start, hung past the deadline or crashed;
    // no test expects -1, so these cases cannot pass for a refusal.
    int open(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The fake folder comes first so that its xdg-open wins over an installed one; the rest of
        // the search path stays behind it.
        environment.insert(QStringLiteral("PATH"), testsupport::home() + QStringLiteral("/fakebin:") +
                                                       environment.value(QStringLiteral("PATH")));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(tools::path(tools::Tool::open), arguments);
        if (!process.waitForFinished(testsupport::hangDeadlineMs) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    // A log that was never written reads as an empty string, which is how the tests show that a
    // recorder did not run.
    QString log(const QString& path) {
        return QString::fromUtf8(files::readAll(path, files::readLimit::record).value_or(QByteArray()));
    }

    // Set while the fixture is constructed, and so ready when SetUp hands it to the recorder.
    const QString xdgLog = testsupport::home() + QStringLiteral("/xdg.log");
};

TEST_F(OpenTool, HandsEachLinkOrFileToTheDesktop) {
    // The quotes, the space and the $x would be altered if the link went through a shell unquoted.
    const QString link = QStringLiteral("quorvel://open?profile='a b'$x");
    EXPECT_EQ(open({link}), 0);
    EXPECT_EQ(log(xdgLog), link + QStringLiteral("\n--\n"));
    // Two items make two runs of the opener, one each. The log grows across calls, so the first
    // link is still at its start.
    EXPECT_EQ(open({QStringLiteral("/tmp/one file.command"), QStringLiteral("https://example.org")}), 0);
    EXPECT_EQ(log(xdgLog), link + QStringLiteral("\n--\n/tmp/one file.command\n--\nhttps://example.org\n--\n"));
}

TEST_F(OpenTool, StartsTheGivenAppWithTheLinks) {
    const QString appLog = testsupport::home() + QStringLiteral("/app.log");
    const QString bundle = testsupport::home() + QStringLiteral("/Applications/Quorvel.app");
    // The program lies where the property list below points: CFBundleExecutable names a file
    // inside Contents/MacOS.
    makeRecorder(bundle + QStringLiteral("/Contents/MacOS/quorvel"), appLog);
    plist::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                     QVariantMap{{QStringLiteral("CFBundleExecutable"), QStringLiteral("quorvel")}},
                     plist::Format::Xml);

    EXPECT_EQ(open({QStringLiteral("-a"), bundle, QStringLiteral("quorvel://open?profile=3f2a9c1b")}), 0);
    EXPECT_EQ(log(appLog), QStringLiteral("quorvel://open?profile=3f2a9c1b\n--\n"));
    // A plain executable serves as the app too.
    EXPECT_EQ(open({QStringLiteral("-a"), bundle + QStringLiteral("/Contents/MacOS/quorvel"), QStringLiteral("x")}), 0);
    EXPECT_EQ(log(appLog), QStringLiteral("quorvel://open?profile=3f2a9c1b\n--\nx\n--\n"));
    EXPECT_EQ(log(xdgLog), QString());
}

TEST_F(OpenTool, RefusesAppsItCannotRunAndBadArguments) {
    const QString bundle = testsupport::home() + QStringLiteral("/Evil.app");
    const QString outsideLog = testsupport::home() + QStringLiteral("/outside.log");
    // From Evil.app/Contents/MacOS, "../../../outside" leads to this script. It exists and can
    // run, so the refusal comes from its place outside the bundle, and its missing log proves it
    // never started.
    makeRecorder(testsupport::home() + QStringLiteral("/outside"), outsideLog);
    testsupport::makeFolder(bundle + QStringLiteral("/Contents/MacOS"));
    plist::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                     QVariantMap{{QStringLiteral("CFBundleExecutable"), QStringLiteral("../../../outside")}},
                     plist::Format::Xml);

    EXPECT_EQ(open({QStringLiteral("-a"), bundle, QStringLiteral("x")}), 1);
    EXPECT_FALSE(files::exists(outsideLog));
    EXPECT_EQ(open({QStringLiteral("-a"), testsupport::home() + QStringLiteral("/Missing.app"), QStringLiteral("x")}),
              1);
    EXPECT_EQ(open({}), 2);
    EXPECT_EQ(open({QStringLiteral("-a")}), 2);
    EXPECT_EQ(open({QStringLiteral("-W"), QStringLiteral("x")}), 2);
    EXPECT_EQ(log(xdgLog), QString());
}

TEST_F(OpenTool, ReportsAFailedOpen) {
    testsupport::writeFile(testsupport::home() + QStringLiteral("/fakebin/xdg-open"), "#!/bin/sh\nexit 4\n");
    // The opener's own code 4 is not passed on: a failed open is reported as 1.
    EXPECT_EQ(open({QStringLiteral("nowhere:x")}), 1);
}

} // namespace
