#include "platform/file_ops.h"
#include "platform/preferences_domain.h"
#include "profiles/app_paths.h"
#include "profiles/profile_store.h"
#include "runtime/app_copy/app_copy_upkeep.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/claude/claude_locator.h"
#include "services/single_instance/single_instance.h"

#include "fake_clock.h"
#include "fixture_app.h"
#include "hang_deadline.h"
#include "hook_recorder.h"
#include "stored_profile.h"
#include "test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace quorvel;
using testsupport::home;

namespace {

const QString builtBundle = QStringLiteral(QUORVEL_BUILD_DIR "/Quorvel.app");

// The built app in the test's home, as a user installs it, but with a sealing tool that notes each start in
// "<held>/starts" and lets the real one work only once "<held>/release" exists. The app's programs are linked rather
// than copied where the file system allows it: they are large.
QString appWithHeldSeal(const QString& held) {
    const QString bundle = home() + QStringLiteral("/Apps/Quorvel.app");
    files::createFolders(bundle + QStringLiteral("/Contents/MacOS"));
    files::copyItem(builtBundle + QStringLiteral("/Contents/Info.plist"),
                    bundle + QStringLiteral("/Contents/Info.plist"));
    files::copyItem(builtBundle + QStringLiteral("/Contents/Resources"),
                    bundle + QStringLiteral("/Contents/Resources"));
    const QString programs = builtBundle + QStringLiteral("/Contents/MacOS/");
    for (const QString& name : QDir(programs).entryList(QDir::Files)) {
        const QString target = bundle + QStringLiteral("/Contents/MacOS/") + name;
        if (name == QStringLiteral("quorvel-codesign"))
            continue;
        if (::link(QFile::encodeName(programs + name).constData(), QFile::encodeName(target).constData()) != 0)
            files::copyItem(programs + name, target);
    }
    const QString codesign = bundle + QStringLiteral("/Contents/MacOS/quorvel-codesign");
    testsupport::writeFile(codesign, QStringLiteral("#!/bin/sh\n"
                                                    "echo started >> '%1/starts'\n"
                                                    "i=0\n"
                                                    "while [ ! -e '%1/release' ]; do\n"
                                                    "  i=$((i + 1)); [ $i -gt 600 ] && exit 1\n"
                                                    "  sleep 0.1\n"
                                                    "done\n"
                                                    "exec '%2' \"$@\"\n")
                                         .arg(held, programs + QStringLiteral("quorvel-codesign"))
                                         .toUtf8());
    files::setMode(codesign, 0755);
    return bundle + QStringLiteral("/Contents/MacOS/quorvel");
}

int startsIn(const QString& held) {
    return int(
        files::readAll(held + QStringLiteral("/starts"), files::readLimit::text).value_or(QByteArray()).count('\n'));
}

// The process of the Claude started with the data folder; 0 while there is none.
qint32 claudeOf(const Profile& profile) {
    for (const testsupport::FixtureRecord& record : testsupport::fixtureRecords()) {
        if (record.dataDir == profile.desktopDir)
            return record.pid;
    }
    return 0;
}

// Ends the app's processes however the test ends.
struct Ending {
    QList<QProcess*> processes;
    ~Ending() {
        for (QProcess* process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }
};

// Claude updated itself when it quit, at a logout: the app rebuilds the closed profile's copy in the background when
// the logout ends it. It stays the app until that build has ended, so a start meanwhile (the login item at the next
// login, with a link) never runs as a second app that builds the same copy, and the copy is whole afterwards. That
// start waits for the app to end and then runs as the app itself, with its link.
TEST(QuitDuringBuild, TheAppStaysTheOneInstanceUntilItsBackgroundBuildHasEndedAndAStartMeanwhileThenRunsAsTheApp) {
    const QString claude = testsupport::makeFixtureApp(home() + QStringLiteral("/Applications"));
    const QString older =
        testsupport::makeFixtureApp(home() + QStringLiteral("/Old"), {.shortVersion = QStringLiteral("5.1000.0")});
    testsupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    testsupport::HookRecorder recorder;
    ProfileStore store(paths::profilesFileURL(), paths::profilesRootURL(), clock, recorder.hooks);
    const Profile work = testsupport::addStoredProfile(store, QStringLiteral("Work"));
    PreferencesDomain defaults(QString::fromLatin1(PreferencesDomain::appDomain));
    defaults.setBool(QStringLiteral("useProfileIcons"), true);
    defaults.setBool(QStringLiteral("quitProfilesWithApp"), false);
    defaults.setBool(QStringLiteral("explainedPermissionPrompts"), true);
    RuntimeManager::build(work, older);
    ASSERT_TRUE(RuntimeManager::isOutdated(work, claude));
    const QString held = testsupport::makeFolder(home() + QStringLiteral("/held"));
    const QString program = appWithHeldSeal(held);
    const QString socket = SingleInstance::defaultSocketPath();

    QProcess first;
    QProcess second;
    QProcess third;
    const Ending ending{{&first, &second, &third}};
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(program, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return startsIn(held) == 1 || first.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(first.state(), QProcess::Running);
    ASSERT_TRUE(QFileInfo::exists(socket));

    // Quitting, it takes no more hand-overs at once.
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(socket); }, quorvel::testsupport::hangDeadlineMs));
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(program, {QStringLiteral("quorvel://open?profile=work")});
    // It neither gives up nor runs as the app (which would listen) while the first builds, however long it waits.
    EXPECT_FALSE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning || QFileInfo::exists(socket); },
                                 SingleInstance::handOverTimeoutMs + 2000));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(claudeOf(work), 0);

    testsupport::writeFile(held + QStringLiteral("/release"));
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(startsIn(held), 1);
    EXPECT_FALSE(RuntimeManager::needsRebuild(work));
    EXPECT_FALSE(RuntimeManager::isOutdated(work, claude));
    EXPECT_EQ(appVersion(RuntimeManager::copyAppPath(work)), appVersion(claude));
    EXPECT_EQ(QDir(RuntimeManager::copyFolder(work))
                  .entryList({QStringLiteral(".building-*")}, QDir::AllEntries | QDir::Hidden),
              QStringList{});

    // The second start is the app now: its link opened the profile, and a third start hands over to it.
    qint32 claudePid = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (claudePid = claudeOf(work)) != 0 || second.state() != QProcess::Running; }, 60000));
    ASSERT_EQ(second.state(), QProcess::Running);
    ASSERT_NE(claudePid, 0);
    third.setProcessChannelMode(QProcess::ForwardedChannels);
    third.start(program, {});
    ASSERT_TRUE(third.waitForFinished(quorvel::testsupport::hangDeadlineMs));
    EXPECT_EQ(third.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(second.state(), QProcess::Running);
    EXPECT_EQ(startsIn(held), 1);

    // The profile's Claude ends while the app runs, so that the app reaps it.
    ::kill(pid_t(claudePid), SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(claudePid)); },
                                quorvel::testsupport::hangDeadlineMs));
    second.terminate();
    ASSERT_TRUE(second.waitForFinished(quorvel::testsupport::hangDeadlineMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
}

} // namespace
