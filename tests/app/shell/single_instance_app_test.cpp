#include "services/single_instance/single_instance.h"

#include "test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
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
    if (!app.waitForFinished(15000)) {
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
    return app.waitForStarted(10000) &&
           QTest::qWaitFor([&] { return app.state() == QProcess::Running && listening(socket); }, 15000);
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
    EXPECT_TRUE(second.waitForFinished(10000));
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
    EXPECT_TRUE(first.waitForFinished(10000));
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
    EXPECT_TRUE(limited.waitForFinished(10000));
    EXPECT_EQ(limited.exitStatus(), QProcess::NormalExit);
}

} // namespace
