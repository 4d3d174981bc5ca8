#include "hang_deadline.h"
#include "test_home.h"

#include "platform/error.h"
#include "platform/file_ops.h"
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
#include <memory>
#include <optional>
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
    QSignalSpy done(&later, &SingleInstance::handOverEnded);
    later.handOver(arguments);
    EXPECT_TRUE(done.wait(SingleInstance::handOverTimeoutMs + 1000));
    return !done.isEmpty() &&
           done.first().first().value<SingleInstance::HandOverEnd>() == SingleInstance::HandOverEnd::delivered;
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
    first.startTakingHandOvers();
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
    first.startTakingHandOvers();
    QSignalSpy links(&first, &SingleInstance::argumentsReceived);
    EXPECT_TRUE(handOver(path, {QStringLiteral("quorvel://open?profile=a")}));
    EXPECT_EQ(received(links), (QList<QStringList>{{"quorvel://open?profile=a"}}));
}

// A later start whose hand-over is followed to its end. One that took over becomes the running instance, as the app
// does then.
struct LaterStart {
    explicit LaterStart(const QString& socketPath, int quitWaitMs = SingleInstance::defaultQuitWaitMs)
        : instance(socketPath, socketPath + QStringLiteral(".lock"), quitWaitMs) {
        QObject::connect(&instance, &SingleInstance::handOverEnded, [this](SingleInstance::HandOverEnd end) {
            if (end == SingleInstance::HandOverEnd::tookOver && instance.claim()) {
                instance.startTakingHandOvers();
                claimed = true;
            }
        });
    }

    std::optional<SingleInstance::HandOverEnd> end() const {
        if (ended.isEmpty())
            return std::nullopt;
        return ended.first().first().value<SingleInstance::HandOverEnd>();
    }

    SingleInstance instance;
    QSignalSpy ended{&instance, &SingleInstance::handOverEnded};
    QSignalSpy links{&instance, &SingleInstance::argumentsReceived};
    bool claimed = false;
};

// Another process holds the lock but takes no hand-overs, as an instance that is quitting does until its process
// ends. A start meanwhile waits for the lock; when it is freed right after the start's first look, the start takes it
// at its next.
TEST(SingleInstance, AStartThatFindsTheLockHeldAndNobodyListeningWaitsForTheLock) {
    const QString path = SingleInstance::defaultSocketPath();
    struct Case {
        const char* what;
        bool freed;
        SingleInstance::HandOverEnd end;
    };
    for (const Case& c : {Case{"the holder ends", true, SingleInstance::HandOverEnd::tookOver},
                          Case{"the holder outlasts the wait", false, SingleInstance::HandOverEnd::stillQuitting}}) {
        std::optional<InstanceLock> holder = InstanceLock::tryAcquire(path + QStringLiteral(".lock"));
        ASSERT_TRUE(holder) << c.what;
        LaterStart later(path, 1500);
        later.instance.handOver({QStringLiteral("quorvel://open?profile=a")});
        if (c.freed)
            holder.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !later.ended.isEmpty(); }, quorvel::testsupport::hangDeadlineMs))
            << c.what;
        EXPECT_EQ(later.end(), c.end) << c.what;
        EXPECT_EQ(later.claimed, c.freed) << c.what;
        if (c.freed) {
            // Now the running instance.
            EXPECT_TRUE(handOver(path, {QStringLiteral("quorvel://open?profile=b")}));
            EXPECT_EQ(received(later.links), (QList<QStringList>{{"quorvel://open?profile=b"}}));
        }
    }
}

// An instance that has taken the lock and the address but is still starting (its windows, its recovery) answers
// nobody yet. A start meanwhile waits, longer than it would for an answer, and hands its links over once the instance
// takes hand-overs: a slow start of the app loses no link.
TEST(SingleInstance, AStartMeetingAnInstanceStillStartingHandsOverOnceItTakesHandOvers) {
    const QString path = SingleInstance::defaultSocketPath();
    SingleInstance first(path, path + QStringLiteral(".lock"));
    ASSERT_TRUE(first.claim());
    QSignalSpy firstLinks(&first, &SingleInstance::argumentsReceived);
    LaterStart later(path);
    QSignalSpy waiting(&later.instance, &SingleInstance::waitingForRunningInstance);
    later.instance.handOver({QStringLiteral("quorvel://open?profile=a")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !waiting.isEmpty(); }, quorvel::testsupport::hangDeadlineMs));
    EXPECT_FALSE(later.ended.wait(SingleInstance::handOverTimeoutMs + 1000));

    first.startTakingHandOvers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !later.ended.isEmpty(); }, quorvel::testsupport::hangDeadlineMs));
    EXPECT_EQ(later.end(), SingleInstance::HandOverEnd::delivered);
    EXPECT_FALSE(later.claimed);
    EXPECT_EQ(received(firstLinks), (QList<QStringList>{{"quorvel://open?profile=a"}}));
    EXPECT_EQ(waiting.size(), 1);
}

// The instance stops taking hand-overs the moment it begins to quit, whether a start connected just before that (its
// connection not accepted yet) or comes after, but keeps its lock and the note of where it listened until it ends.
// The start then runs in its place.
TEST(SingleInstance, AStartMeetingAnInstanceThatBeginsToQuitTakesItsPlaceOnceItHasEnded) {
    const QString path = SingleInstance::defaultSocketPath();
    const QString lockPath = path + QStringLiteral(".lock");
    for (const bool connectedFirst : {true, false}) {
        auto first = std::make_unique<SingleInstance>(path, lockPath);
        ASSERT_TRUE(first->claim());
        first->startTakingHandOvers();
        QSignalSpy firstLinks(first.get(), &SingleInstance::argumentsReceived);
        const std::optional<QByteArray> note = files::readAll(lockPath, files::readLimit::text);
        LaterStart later(path);
        if (connectedFirst)
            later.instance.handOver({QStringLiteral("quorvel://open?profile=a")});
        // The loop has not turned since: the connection is still waiting to be accepted.
        first->stopTakingHandOvers();
        if (!connectedFirst)
            later.instance.handOver({QStringLiteral("quorvel://open?profile=a")});

        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_FALSE(InstanceLock::tryAcquire(lockPath));
        EXPECT_FALSE(later.ended.wait(2500)) << "connected first: " << connectedFirst;
        EXPECT_EQ(files::readAll(lockPath, files::readLimit::text), note);
        EXPECT_TRUE(firstLinks.isEmpty());

        first.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !later.ended.isEmpty(); }, quorvel::testsupport::hangDeadlineMs));
        EXPECT_EQ(later.end(), SingleInstance::HandOverEnd::tookOver) << "connected first: " << connectedFirst;
        EXPECT_TRUE(later.claimed);
        EXPECT_TRUE(handOver(path, {QStringLiteral("quorvel://open?profile=b")}));
        EXPECT_EQ(received(later.links), (QList<QStringList>{{"quorvel://open?profile=b"}}));
    }
}

// Two starts wait for the same instance to end: one takes its place, the other hands its links to that one.
TEST(SingleInstance, TwoStartsWaitingForTheLockEndWithOneRunningInstance) {
    const QString path = SingleInstance::defaultSocketPath();
    std::optional<InstanceLock> holder = InstanceLock::tryAcquire(path + QStringLiteral(".lock"));
    ASSERT_TRUE(holder);
    LaterStart b(path);
    LaterStart c(path);
    b.instance.handOver({QStringLiteral("quorvel://open?profile=b")});
    c.instance.handOver({QStringLiteral("quorvel://open?profile=c")});
    holder.reset();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !b.ended.isEmpty() && !c.ended.isEmpty(); },
                                quorvel::testsupport::hangDeadlineMs));
    using End = SingleInstance::HandOverEnd;
    ASSERT_TRUE((b.end() == End::tookOver && c.end() == End::delivered) ||
                (c.end() == End::tookOver && b.end() == End::delivered))
        << "b: " << int(*b.end()) << ", c: " << int(*c.end());
    const bool bRuns = b.end() == End::tookOver;
    const LaterStart& running = bRuns ? b : c;
    const LaterStart& handedOver = bRuns ? c : b;
    EXPECT_TRUE(running.claimed);
    EXPECT_FALSE(handedOver.claimed);
    const QString handedOverLink =
        &handedOver == &b ? QStringLiteral("quorvel://open?profile=b") : QStringLiteral("quorvel://open?profile=c");
    EXPECT_EQ(received(running.links), (QList<QStringList>{{handedOverLink}}));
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
    const bool ended =
        QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, testsupport::hangDeadlineMs);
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
    first.startTakingHandOvers();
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return childDone; }, quorvel::testsupport::hangDeadlineMs)) << c.who;
        EXPECT_EQ(outcome, c.outcome) << c.who;
    }
    EXPECT_EQ(received(links), (QList<QStringList>{{"quorvel://open?profile=intruder"}}));
}

} // namespace
