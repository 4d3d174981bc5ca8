#include "platform/preferences_domain.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "profiles/profile_store.h"
#include "services/single_instance/single_instance.h"

#include "fake_clock.h"
#include "fixture_app.h"
#include "hang_deadline.h"
#include "hook_recorder.h"
#include "test_home.h"
#include "two_profile_home.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <optional>
#include <utility>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quorvel;

namespace {

// Runs the app to its end and gives its exit code; -1 when it did not end in time.
int runToEnd(const QStringList& arguments,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(QUORVEL_APP), arguments);
    if (!app.waitForFinished(testsupport::hangDeadlineMs)) {
        app.kill();
        app.waitForFinished();
        return -1;
    }
    return app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
}

// Whether something listens on the socket (a file left by a crash refuses connections).
bool listening(const QString& socketPath = SingleInstance::defaultSocketPath()) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof address.sun_path - 1));
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// The app started as the running instance: it listens on its socket.
bool startRunning(QProcess& app, const QString& runtimeFolder = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!runtimeFolder.isEmpty())
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(QUORVEL_APP), {});
    const QString socket = environment.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/quorvel.sock");
    return app.waitForStarted(quorvel::testsupport::hangDeadlineMs) &&
           QTest::qWaitFor([&] { return app.state() == QProcess::Running && listening(socket); },
                           quorvel::testsupport::hangDeadlineMs);
}

// A runtime folder of its own, as a second login session of the same user has.
QString runtimeFolder(const QString& name) {
    const QString folder = testsupport::home() + QStringLiteral("/run ") + name;
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

TEST(SingleInstanceApp, LaterStartsHandOverAndEndAndACrashedInstanceIsReplaced) {
    {
        QProcess first;
        ASSERT_TRUE(startRunning(first));
        EXPECT_EQ(runToEnd({QStringLiteral("quorvel://open?profile=work")}), 0);
        EXPECT_EQ(runToEnd({}), 0);
        EXPECT_EQ(first.state(), QProcess::Running);
        // A crash leaves the socket file behind.
        first.kill();
        first.waitForFinished();
    }
    ASSERT_TRUE(QFileInfo::exists(SingleInstance::defaultSocketPath()));
    ASSERT_FALSE(listening());

    QProcess second;
    ASSERT_TRUE(startRunning(second));
    EXPECT_EQ(runToEnd({QStringLiteral("quorvel://quit?profile=work")}), 0);
    EXPECT_EQ(second.state(), QProcess::Running);
    second.terminate();
    EXPECT_TRUE(second.waitForFinished(quorvel::testsupport::hangDeadlineMs));
}

// Two sessions of one user (a desktop login and an SSH login, say) have different runtime folders but one home: a
// second instance there would write the same profiles.json as the first.
TEST(SingleInstanceApp, AStartFromAnotherSessionOfTheSameHomeHandsOverToTheRunningInstance) {
    QProcess first;
    ASSERT_TRUE(startRunning(first, runtimeFolder(QStringLiteral("a"))));
    QProcessEnvironment otherSession = QProcessEnvironment::systemEnvironment();
    otherSession.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder(QStringLiteral("b")));
    EXPECT_EQ(runToEnd({QStringLiteral("quorvel://open?profile=work")}, otherSession), 0);
    EXPECT_EQ(runToEnd({}, otherSession), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    EXPECT_TRUE(first.waitForFinished(quorvel::testsupport::hangDeadlineMs));
}

// Under a file-size limit (a quota, a limit set for a session) the kernel ends a process whose write passes it,
// unless the process has said it wants the error instead. The running instance writes where it listens into its lock
// file as soon as it listens, which a limit of a few bytes refuses.
TEST(SingleInstanceApp, AFileSizeLimitMakesWritesFailInsteadOfEndingTheApp) {
    QProcess limited;
    limited.setChildProcessModifier([] {
        const rlimit tiny{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    });
    ASSERT_TRUE(startRunning(limited));
    EXPECT_EQ(runToEnd({QStringLiteral("quorvel://open?profile=work")}), 0);
    EXPECT_EQ(limited.state(), QProcess::Running);
    limited.terminate();
    EXPECT_TRUE(limited.waitForFinished(quorvel::testsupport::hangDeadlineMs));
    EXPECT_EQ(limited.exitStatus(), QProcess::NormalExit);
}

// The process of the Claude started with the profile's data folder; 0 while there is none.
qint32 claudeOf(const Profile& profile) {
    for (const testsupport::FixtureRecord& record : testsupport::fixtureRecords()) {
        if (record.dataDir == profile.desktopDir)
            return record.pid;
    }
    return 0;
}

// An instance that is quitting holds the lock and takes no hand-overs until its process ends; here the test holds
// the lock. Two starts with links meanwhile (the login item and a link clicked at once) wait for it to end; then one
// runs as the app and the other hands its link to that one.
TEST(SingleInstanceApp, TwoStartsWaitingForAQuittingInstanceEndWithOneAppThatHasBothLinks) {
    const QList<Profile> profiles = testsupport::prepareTwoProfileHome(false);
    std::optional<InstanceLock> quitting = InstanceLock::tryAcquire(SingleInstance::defaultLockPath());
    ASSERT_TRUE(quitting);
    QProcess work;
    QProcess home;
    for (const auto& [app, link] :
         {std::pair{&work, "quorvel://open?profile=work"}, {&home, "quorvel://open?profile=home"}}) {
        app->setProcessChannelMode(QProcess::ForwardedChannels);
        app->start(QStringLiteral(QUORVEL_APP), {QString::fromLatin1(link)});
        ASSERT_TRUE(app->waitForStarted(quorvel::testsupport::hangDeadlineMs));
    }
    // Neither gives up nor runs as the app while the lock is held.
    EXPECT_FALSE(QTest::qWaitFor(
        [&] { return work.state() == QProcess::NotRunning || home.state() == QProcess::NotRunning || listening(); },
        3000));

    quitting.reset();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return work.state() == QProcess::NotRunning || home.state() == QProcess::NotRunning; },
                        quorvel::testsupport::hangDeadlineMs));
    QProcess& handedOver = work.state() == QProcess::NotRunning ? work : home;
    QProcess& running = &handedOver == &work ? home : work;
    EXPECT_EQ(handedOver.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(handedOver.exitCode(), 0);
    QList<qint32> claudes;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            claudes = {claudeOf(profiles[0]), claudeOf(profiles[1])};
            return !claudes.contains(0);
        },
        quorvel::testsupport::hangDeadlineMs))
        << "a link was lost";
    EXPECT_EQ(running.state(), QProcess::Running);
    EXPECT_TRUE(listening());

    // The profiles' Claudes end while the app runs, so that the app reaps them.
    for (const qint32 pid : claudes)
        ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::none_of(claudes.cbegin(), claudes.cend(),
                                [](qint32 pid) { return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); });
        },
        quorvel::testsupport::hangDeadlineMs));
    running.terminate();
    EXPECT_TRUE(running.waitForFinished(quorvel::testsupport::hangDeadlineMs));
}

// The first open explains the permission prompts in an alert: with a profile that opens with the app, the alert is up
// before the start-up is over, and waits for the user. Later starts hand their links over meanwhile.
TEST(SingleInstanceApp, StartsWhileAnAlertOfTheStartUpIsUpHandOver) {
    QList<Profile> profiles = testsupport::prepareTwoProfileHome(false);
    {
        testsupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
        testsupport::HookRecorder recorder;
        ProfileStore store(paths::profilesFileURL(), paths::profilesRootURL(), clock, recorder.hooks);
        profiles = store.profiles();
        profiles[0].openAtStart = true;
        store.setProfiles(profiles);
        store.save();
        PreferencesDomain(QString::fromLatin1(PreferencesDomain::appDomain))
            .setBool(QStringLiteral("explainedPermissionPrompts"), false);
    }
    QProcess first;
    ASSERT_TRUE(startRunning(first));
    EXPECT_EQ(runToEnd({QStringLiteral("quorvel://open?profile=home")}), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    // Neither profile opens before the alert is answered.
    EXPECT_EQ(claudeOf(profiles[0]), 0);
    first.kill();
    first.waitForFinished();
}

} // namespace
