#include "platform/relaunch.h"

#include "hang_deadline.h"
#include "test_home.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

TEST(Relaunch, TheNewProgramStartsOnlyOnceTheOldProcessHasEnded) {
    const QString marker = testsupport::home() + u"/started"_s;
    const QString program = testsupport::home() + u"/new build/quorvel"_s;
    testsupport::writeFile(program, "#!/bin/sh\necho started > \"$HOME/started\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Stands in for the running app: it lives until its input closes.
    QProcess running;
    running.start(u"cat"_s);
    ASSERT_TRUE(running.waitForStarted());
    startWhenProcessEnds(running.processId(), program);

    // The waiting helper polls five times a second; a second of the old process still running is ample.
    EXPECT_FALSE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 1000));
    running.closeWriteChannel();
    ASSERT_TRUE(running.waitForFinished());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, testsupport::hangDeadlineMs));
}

} // namespace
} // namespace quorvel
