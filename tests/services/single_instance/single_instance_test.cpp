#include "test_home.h"

#include "platform/error.h"
#include "services/single_instance/hand_over_message.h"
#include "services/single_instance/single_instance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel;

namespace {

QList<QStringList> received(const QSignalSpy& spy) {
    QList<QStringList> all;
    for (const QList<QVariant>& arguments : spy)
        all.append(arguments.first().toStringList());
    return all;
}

bool handOver(const QString& socketPath, const QStringList& arguments) {
    SingleInstance later(socketPath, socketPath + QStringLiteral(".lock"));
    EXPECT_FALSE(later.claim());
    QSignalSpy done(&later, &SingleInstance::handedOver);
    later.handOver(arguments);
    EXPECT_TRUE(done.wait(SingleInstance::handOverTimeoutMs + 1000));
    return !done.isEmpty() && done.first().first().toBool();
}

sockaddr_un socketAddress(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), std::min<size_t>(encoded.size(), sizeof address.sun_path - 1));
    return address;
}

TEST(SingleInstance, LaterStartsHandTheirLinksToTheFirstInOrder) {
    const QString path = SingleInstance::defaultSocketPath();
    EXPECT_TRUE(path.startsWith(testsupport::home()));
    SingleInstance first(path, path + QStringLiteral(".lock"));
    ASSERT_TRUE(first.claim());
    QSignalSpy links(&first, &SingleInstance::argumentsReceived);

    EXPECT_TRUE(handOver(path, {QStringLiteral("quorvel://open?profile=work"), QStringLiteral("claude://x?code=1")}));
    EXPECT_TRUE(handOver(path, {QStringLiteral("quorvel://quit?profile=home")}));
    EXPECT_TRUE(handOver(path, {}));
    EXPECT_EQ(received(links),
              (QList<QStringList>{
                  {"quorvel://open?profile=work", "claude://x?code=1"}, {"quorvel://quit?profile=home"}, {}}));
    // Only this user can reach the socket.
    EXPECT_EQ(QFileInfo(path).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST(SingleInstance, ASocketLeftByACrashIsReplaced) {
    const QString path = SingleInstance::defaultSocketPath();
    {
        // A socket file whose listener is gone, as a crash leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = socketAddress(path);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(fd, 1), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFileInfo::exists(path));
    SingleInstance first(path, path + QStringLiteral(".lock"));
    ASSERT_TRUE(first.claim());
    QSignalSpy links(&first, &SingleInstance::argumentsReceived);
    EXPECT_TRUE(handOver(path, {QStringLiteral("quorvel://open?profile=a")}));
    EXPECT_EQ(received(links), (QList<QStringList>{{"quorvel://open?profile=a"}}));
}

TEST(SingleInstance, AHandOverWithNobodyListeningFails) {
    const QString path = SingleInstance::defaultSocketPath();
    // Another process holds the lock but never listens.
    std::optional<InstanceLock> lock = InstanceLock::tryAcquire(path + QStringLiteral(".lock"));
    ASSERT_TRUE(lock);
    EXPECT_FALSE(handOver(path, {QStringLiteral("quorvel://open?profile=a")}));
}

TEST(SingleInstance, AnInstanceThatCannotListenLeavesLaterStartsToRunOnTheirOwn) {
    // A runtime folder whose path is too long for a local socket address.
    const QString folder = testsupport::home() + QLatin1Char('/') + QString(120, QLatin1Char('r'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/quorvel.sock");
    SingleInstance first(path, path + QStringLiteral(".lock"));
    EXPECT_THROW(first.claim(), Error);
    // A later start is not told another instance runs (it would hand its links to nobody and fail): it meets the
    // same socket error and runs by itself.
    SingleInstance later(path, path + QStringLiteral(".lock"));
    EXPECT_THROW(later.claim(), Error);
    EXPECT_TRUE(InstanceLock::tryAcquire(path + QStringLiteral(".lock")));
}

// Connects from a child process, as another user or as this one, sends a hand-over and reports what came back:
// 0 the connection was closed without an answer, 1 the links were taken, 2 it could not connect.
int connectFromChild(const QString& socketPath, std::optional<uid_t> asUser) {
    const QByteArray message = encodeHandOver({QStringLiteral("quorvel://open?profile=intruder")});
    const sockaddr_un address = socketAddress(socketPath);
    const pid_t child = ::fork();
    if (child == 0) {
        if (asUser && (::setresgid(*asUser, *asUser, *asUser) != 0 || ::setresuid(*asUser, *asUser, *asUser) != 0))
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(2);
        // The running instance may close the connection before the message is out: no SIGPIPE for that.
        if (::send(fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL) != message.size())
            ::_exit(0);
        char answer = 0;
        const ssize_t got = ::read(fd, &answer, 1);
        ::_exit(got == 1 && answer == '\x01' ? 1 : 0);
    }
    int status = -1;
    const bool ended = QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 10000);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstance, APeerOfAnotherUserIsRefused) {
    ASSERT_EQ(::geteuid(), 0u) << "the test changes the user of a child process, which needs root";
    // A folder everyone can reach, so that only the peer check stands between another user and the socket. Not under
    // the temporary folder the test was given: that one may be private to this user, and then the other user's
    // connection would fail on the path before the peer check is ever asked.
    QTemporaryDir open(QStringLiteral("/tmp/quorvel-peer-XXXXXX"));
    ASSERT_TRUE(open.isValid());
    ::chmod(QFile::encodeName(open.path()).constData(), 0777);
    const QString path = open.path() + QStringLiteral("/quorvel.sock");
    // The lock's folder is made owner-only; the data folder it lives in is the user's own.
    SingleInstance first(path, testsupport::home() + QStringLiteral("/Quorvel/quorvel.lock"));
    ASSERT_TRUE(first.claim());
    ::chmod(QFile::encodeName(path).constData(), 0777);
    QSignalSpy links(&first, &SingleInstance::argumentsReceived);

    struct Case {
        const char* who;
        std::optional<uid_t> uid;
        int outcome;
    };
    for (const Case& c : {Case{"another user", 65534, 0}, Case{"this user", std::nullopt, 1}}) {
        bool childDone = false;
        int outcome = -1;
        // The child blocks on the socket while this process's event loop serves it.
        QTimer::singleShot(0, [&] {
            outcome = connectFromChild(path, c.uid);
            childDone = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return childDone; }, 15000)) << c.who;
        EXPECT_EQ(outcome, c.outcome) << c.who;
    }
    EXPECT_EQ(received(links), (QList<QStringList>{{"quorvel://open?profile=intruder"}}));
}

} // namespace
