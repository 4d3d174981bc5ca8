#include "dock_fixture.h"

#include "platform/file_ops.h"
#include "platform/tools.h"
#include "runtime/dock/dock_restart.h"

#include "test_home.h"

#include <QFile>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

using namespace quorvel;

namespace {

TEST_F(DockTest, RestartClearsTheIconCacheAndEndsThisUsersDock) {
    const QString home = testsupport::home();
    const QString cache = home + QStringLiteral("/.cache/com.apple.dock.iconcache");
    testsupport::writeFile(cache + QStringLiteral("/icons.db"), "stale");
    const QString recorder = home + QStringLiteral("/killall");
    testsupport::writeFile(recorder, "#!/bin/sh\necho \"$@\" > \"$0.args\"\n");
    files::setMode(recorder, 0755);
    tools::setPath(tools::Tool::killall, recorder);
    const int before = dockRestartCount();

    restartDock();
    EXPECT_EQ(dockRestartCount(), before + 1);
    EXPECT_FALSE(QFile::exists(cache));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(recorder + QStringLiteral(".args")); }, 10000));
    const QString user = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return testsupport::readFile(recorder + QStringLiteral(".args")) == ("-q -u " + user + " Dock\n").toUtf8();
        },
        10000));
}

TEST_F(DockTest, RestartWithoutADockOrCacheStillCounts) {
    const int before = dockRestartCount();
    restartDock();
    restartDock();
    EXPECT_EQ(dockRestartCount(), before + 2);
}

} // namespace
