#include "services/single_instance/single_instance.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quorvel;

namespace {

// Runs the app to its end and gives its exit code; -1 when it did not end in time.
int runToEnd(const QStringList& arguments) {
    QProcess app;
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
bool listening() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(SingleInstance::defaultSocketPath());
    std::memcpy(address.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof address.sun_path - 1));
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// The app started as the running instance: it listens on its socket.
bool startRunning(QProcess& app) {
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(QUORVEL_APP), {});
    return app.waitForStarted(10000) &&
           QTest::qWaitFor([&app] { return app.state() == QProcess::Running && listening(); }, 15000);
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

} // namespace
