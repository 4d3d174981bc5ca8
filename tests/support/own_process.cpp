/*
 * Gives a test a process to itself by starting this same program again with a filter that names
 * only that test. The call is reached in both processes: the parent waits and reports, and the
 * child finds itself alone and goes on.
 */
#include "own_process.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace quorvel::testsupport {

bool ranInOwnProcess() {
    ::testing::UnitTest& unitTest = *::testing::UnitTest::GetInstance();
    // A repeated run would execute the body several times in one process, so it too goes through
    // children.
    if (unitTest.test_to_run_count() == 1 && GTEST_FLAG_GET(repeat) == 1)
        return false;
    const ::testing::TestInfo& test = *unitTest.current_test_info();
    const QString name = QString::fromUtf8(test.test_suite_name()) + u'.' + QString::fromUtf8(test.name());
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // An earlier test may have left this process in a folder that is gone by now.
    child.setWorkingDirectory(QCoreApplication::applicationDirPath());
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    const bool finished = child.waitForFinished(120000);
    if (!finished) {
        // The second wait lets the killed child end before its output is read.
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        ADD_FAILURE() << "run in a process of its own, " << name.toStdString() << " failed:\n" << output.toStdString();
    return true;
}

} // namespace quorvel::testsupport
