/*
 * Runs KeepAwake against fake logind and screensaver services on a private bus, with a fake timer
 * scheduler that a test fires by hand. The fixture registers the chosen fakes first and then
 * builds the inhibitor and KeepAwake on top of them. A test makes a choice with start or stop,
 * turns the event loop until the answer has arrived, and compares KeepAwake's state with what the
 * fakes recorded. The fakes answer on a second thread, so their records are read and written under
 * a mutex, and their behaviour flags must be set before they are registered.
 */
#include "services/keep_awake/keep_awake.h"

#include "fake_timer_scheduler.h"
#include "hang_deadline.h"
#include "own_process.h"
#include "platform/idle_inhibitor.h"
#include "private_bus.h"
#include "scoped_variable.h"
#include "silent_bus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <utility>

#include <poll.h>
#include <unistd.h>

namespace quorvel {
namespace {

using testsupport::FakeTimerScheduler;
using testsupport::PrivateBus;

// Fake services answer from a thread of their own, as a real service answers from its own process.

// logind's manager: every lock is a pipe whose write end goes to the caller; the lock is released once the caller
// has closed its copy, which the read end sees as the end of the file.
class FakeLogind final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    struct Call {
        QString what, who, why, mode;
        int heldBefore; // locks still held when the call came
    };

    // The read ends are plain descriptors owned by this object, so they are closed by hand. The
    // write ends belong to whoever received them.
    ~FakeLogind() override {
        for (const int fd : m_readEnds)
            ::close(fd);
    }

    // Set this and hold before the object is registered on the bus: Inhibit reads them on the
    // service's thread, while the test writes them without taking the mutex.
    bool refuse = false;
    // Keeps every call waiting until answerHeld, like a service that hangs.
    bool hold = false;

    QList<Call> calls() const {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }
    // How many of the locks handed out are still held.
    int held() const {
        QMutexLocker locker(&m_mutex);
        int count = 0;
        for (const int fd : m_readEnds) {
            // With a timeout of 0, poll returns 0 while a write end is still open, as nothing is
            // ever written to the pipe. Once the last write end is closed it reports the hang-up
            // and returns 1, so that lock is no longer counted. Its read end stays in the list
            // until the destructor.
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 0) == 0)
                ++count;
        }
        return count;
    }

    // Answers the calls kept waiting, each with a lock.
    void answerHeld() {
        // Called from the test's thread. A call is recorded and queued under one hold of the
        // mutex, so a test that has seen it in calls() can rely on finding it here.
        QMutexLocker locker(&m_mutex);
        for (const auto& [bus, call] : std::as_const(m_waiting))
            bus.send(call.createReply(QVariant::fromValue(newLock())));
        m_waiting.clear();
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode) {
        // Counted before the mutex is taken, because held() locks it too and a QMutex is not
        // recursive: the other order would deadlock. It also has to come before newLock, or the
        // lock being handed out would count itself.
        const int heldNow = held();
        QMutexLocker locker(&m_mutex);
        m_calls.append({what, who, why, mode, heldNow});
        // A refused call is still recorded above. sendErrorReply marks the reply as already dealt
        // with, so the empty descriptor returned here is not sent.
        if (refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Refused by the test"));
            return {};
        }
        // The delayed reply keeps Qt from sending the return value. The connection and message are
        // stored because the D-Bus context is valid only during this call, and answerHeld needs
        // both to reply later.
        if (hold) {
            setDelayedReply(true);
            m_waiting.append({connection(), message()});
            return {};
        }
        return newLock();
    }

private:
    // The caller must hold m_mutex, since this appends to m_readEnds. If no pipe can be made, the
    // result is an invalid descriptor and no lock is counted.
    QDBusUnixFileDescriptor newLock() {
        int fds[2];
        if (::pipe(fds) != 0)
            return {};
        m_readEnds.append(fds[0]);
        // QDBusUnixFileDescriptor keeps a duplicate, so the original write end has to be closed as
        // well. Left open, it would keep the pipe alive and held() would count this lock for ever.
        QDBusUnixFileDescriptor handedOut(fds[1]);
        ::close(fds[1]);
        return handedOut;
    }

    mutable QMutex m_mutex;
    QList<Call> m_calls;
    QList<int> m_readEnds;
    QList<std::pair<QDBusConnection, QDBusMessage>> m_waiting;
};

class FakeScreenSaver final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QStringList inhibits() const {
        QMutexLocker locker(&m_mutex);
        return m_inhibits;
    }
    QList<uint> released() const {
        QMutexLocker locker(&m_mutex);
        return m_released;
    }

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        QMutexLocker locker(&m_mutex);
        m_inhibits.append(application + QStringLiteral(" / ") + reason);
        // The size is taken after the append, so the first cookie is 100 + 1 = 101 and the second
        // 102.
        return uint(100 + m_inhibits.size());
    }
    void UnInhibit(uint cookie) {
        QMutexLocker locker(&m_mutex);
        m_released.append(cookie);
    }

private:
    mutable QMutex m_mutex;
    QStringList m_inhibits;
    QList<uint> m_released;
};

// The default starts neither service. logindRefuses has an effect only together with logind.
struct Services {
    bool logind = false;
    bool logindRefuses = false;
    bool screenSaver = false;
};

class KeepAwakeTest : public ::testing::Test {
protected:
    // Uses ASSERT macros, which only leave this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well; otherwise they would go on with a null keepAwake.
    void startServices(Services services) {
        m_thread.start();
        m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("fake-services")));
        ASSERT_TRUE(m_connection->isConnected());
        if (services.logind) {
            logind.refuse = services.logindRefuses;
            // Moved before it is registered, so its slots run on the service's thread from the
            // first call on and can answer while the test's thread is busy.
            logind.moveToThread(&m_thread);
            ASSERT_TRUE(m_connection->registerObject(QStringLiteral("/org/freedesktop/login1"), &logind,
                                                     QDBusConnection::ExportAllSlots));
            ASSERT_TRUE(m_connection->registerService(QStringLiteral("org.freedesktop.login1")));
        }
        if (services.screenSaver) {
            screenSaver.moveToThread(&m_thread);
            ASSERT_TRUE(m_connection->registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                                                     QDBusConnection::ExportAllSlots));
            ASSERT_TRUE(m_connection->registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        }
        // Created last, so the names are already on the bus before KeepAwake can ask for a lock.
        inhibitor = createIdleInhibitor();
        keepAwake = std::make_unique<KeepAwake>(*inhibitor, timers);
    }

    // KeepAwake holds a reference to the inhibitor and therefore goes first. The bus connection is
    // dropped next, and the thread is stopped and waited for before the members are destroyed: a
    // QThread must not be destroyed while it runs, and no slot may still be using a fake.
    ~KeepAwakeTest() override {
        keepAwake.reset();
        inhibitor.reset();
        if (m_connection)
            QDBusConnection::disconnectFromBus(m_connection->name());
        m_thread.quit();
        m_thread.wait();
    }

    // The app's code reaches it through Qt's default bus connections, which a process makes once: each test of them
    // runs alone in its process.
    PrivateBus bus;
    FakeLogind logind;
    FakeScreenSaver screenSaver;
    FakeTimerScheduler timers;
    std::unique_ptr<IdleInhibitor> inhibitor;
    std::unique_ptr<KeepAwake> keepAwake;

private:
    QThread m_thread;
    std::unique_ptr<QDBusConnection> m_connection;
};

// Expected both as logind's "why" and as the reason given to the screensaver service.
const QString lockName = QStringLiteral("Quorvel: keep awake for Claude");

TEST_F(KeepAwakeTest, TakesTheIdleLockOfLogindUnderItsNameAndReleasesItOnStop) {
    if (testsupport::ranInOwnProcess())
        return;
    ASSERT_NO_FATAL_FAILURE(startServices({.logind = true, .screenSaver = true}));
    QSignalSpy changes(keepAwake.get(), &KeepAwake::activeChanged);
    keepAwake->start(60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keepAwake->active(); }, testsupport::hangDeadlineMs));
    EXPECT_NE(keepAwake->assertion(), 0u);
    ASSERT_EQ(logind.calls().size(), 1);
    const auto call = logind.calls().first();
    EXPECT_EQ(call.what, QStringLiteral("idle"));
    EXPECT_EQ(call.why, lockName);
    EXPECT_EQ(call.mode, QStringLiteral("block"));
    EXPECT_FALSE(call.who.isEmpty());
    EXPECT_EQ(logind.held(), 1);
    // Both services are on offer here, so this shows that the screensaver is left alone once
    // logind has given a lock.
    EXPECT_TRUE(screenSaver.inhibits().isEmpty());

    keepAwake->stop();
    EXPECT_FALSE(keepAwake->active());
    EXPECT_EQ(keepAwake->assertion(), 0u);
    EXPECT_EQ(timers.pending(), 0);
    // The release reaches the fake only when the last copy of the descriptor is closed, which may
    // come after stop has returned, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (logind.held()) == (0); }, testsupport::hangDeadlineMs));
    EXPECT_EQ(changes.size(), 2);

    // Turning off while off changes nothing.
    keepAwake->stop();
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(KeepAwakeTest, ANewDurationReleasesTheOldLockFirstAndCountsFromTheNewChoice) {
    if (testsupport::ranInOwnProcess())
        return;
    ASSERT_NO_FATAL_FAILURE(startServices({.logind = true}));
    for (const int minutes : {60, 240, 480}) {
        keepAwake->start(minutes);
        ASSERT_TRUE(QTest::qWaitFor([&] { return keepAwake->active(); }, testsupport::hangDeadlineMs)) << minutes;
    }
    // Minutes become seconds: 60 * 60 = 3600, 240 * 60 = 14400, 480 * 60 = 28800. This list keeps
    // the intervals of replaced timers too, while pending() counts just the one still running.
    EXPECT_EQ(timers.intervals(), (QList<double>{3600.0, 14400.0, 28800.0}));
    EXPECT_EQ(timers.pending(), 1);

    // Choices faster than the system answers: the last one counts, and it is asked for only once the answer to the
    // first has come and its lock has gone.
    keepAwake->start(60);
    keepAwake->start(240);
    keepAwake->start(std::nullopt);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return keepAwake->active() && !keepAwake->asking(); }, testsupport::hangDeadlineMs));
    EXPECT_EQ(timers.pending(), 0) << "until turned off needs no timer";
    EXPECT_FALSE(keepAwake->hasTimer());
    const auto calls = logind.calls();
    // Three calls from the loop, one for the 60 minutes and one for the last choice. The 240
    // minutes in between were overtaken before they were asked for.
    EXPECT_EQ(calls.size(), 5);
    for (const auto& call : calls)
        EXPECT_EQ(call.heldBefore, 0) << "two locks were held at once";
    EXPECT_EQ(logind.held(), 1);
}

// A service that hangs holds up nothing: the menu goes on while keep-awake waits for its lock, and the lock that
// comes late still counts.
TEST_F(KeepAwakeTest, AServiceThatDoesNotAnswerHoldsUpNothing) {
    if (testsupport::ranInOwnProcess())
        return;
    logind.hold = true;
    ASSERT_NO_FATAL_FAILURE(startServices({.logind = true}));
    keepAwake->start(60);
    // The loop has not turned since start, so these two lines show the state in which the choice
    // returned: not on yet, with the request open.
    EXPECT_FALSE(keepAwake->active());
    EXPECT_TRUE(keepAwake->asking());
    // answerHeld replies only to calls that have already arrived, so the test waits for the call
    // first; otherwise there would be nothing to answer and the next wait would time out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logind.calls().size() == 1; }, testsupport::hangDeadlineMs));
    logind.answerHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keepAwake->active(); }, testsupport::hangDeadlineMs));
    EXPECT_EQ(logind.held(), 1);
    EXPECT_EQ(timers.intervals(), QList<double>{3600.0});

    // Turned off before the answer came: the late lock is given back and keep-awake stays off.
    keepAwake->stop();
    keepAwake->start(std::nullopt);
    keepAwake->stop();
    // The request still reaches logind although stop followed it at once, so there is a second
    // lock to be given back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logind.calls().size() == 2; }, testsupport::hangDeadlineMs));
    logind.answerHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keepAwake->asking(); }, testsupport::hangDeadlineMs));
    EXPECT_FALSE(keepAwake->active());
    ASSERT_TRUE(QTest::qWaitFor([&] { return logind.held() == 0; }, testsupport::hangDeadlineMs));
}

// A system bus that takes the connection and never answers holds up nothing either: the choice returns at once, and
// once that bus has had its time the screensaver service keeps the machine awake.
TEST_F(KeepAwakeTest, ASilentSystemBusHoldsUpNothingAndTheScreenSaverServes) {
    if (testsupport::ranInOwnProcess())
        return;
    testsupport::SilentBus silent;
    // Set before startServices, so that the address is in place before any code under test
    // connects to the system bus.
    const testsupport::ScopedVariable systemBus("DBUS_SYSTEM_BUS_ADDRESS", QString::fromUtf8(silent.address()));
    ASSERT_NO_FATAL_FAILURE(startServices({.screenSaver = true}));
    keepAwake->start(60);
    EXPECT_FALSE(silent.hungUp()) << "choosing waited on the silent bus until it hung up";
    EXPECT_TRUE(keepAwake->asking());
    // Shows that the silent bus really was tried, and that the screensaver was not simply chosen
    // from the start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.connections() > 0; }, testsupport::hangDeadlineMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keepAwake->asking(); }, testsupport::hangDeadlineMs));
    EXPECT_TRUE(keepAwake->active());
    EXPECT_EQ(screenSaver.inhibits().size(), 1);
    EXPECT_EQ(timers.intervals(), QList<double>{3600.0});
}

TEST_F(KeepAwakeTest, WhenTheTimerFiresKeepAwakeTurnsOffOnTheNextTurnOfTheLoop) {
    if (testsupport::ranInOwnProcess())
        return;
    ASSERT_NO_FATAL_FAILURE(startServices({.logind = true}));
    keepAwake->start(240);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keepAwake->active(); }, testsupport::hangDeadlineMs));
    keepAwake->start(60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keepAwake->active(); }, testsupport::hangDeadlineMs));
    // Created after both starts, so it sees only the change caused by the timer.
    QSignalSpy changes(keepAwake.get(), &KeepAwake::activeChanged);
    ASSERT_EQ(timers.pending(), 1);
    ASSERT_TRUE(timers.fireLatest());
    // Firing the timer does not itself turn keep-awake off; that happens once the wait below turns
    // the loop.
    EXPECT_TRUE(keepAwake->active());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keepAwake->active(); }, testsupport::hangDeadlineMs));
    EXPECT_EQ(keepAwake->assertion(), 0u);
    EXPECT_FALSE(keepAwake->hasTimer());
    ASSERT_TRUE(QTest::qWaitFor([&] { return (logind.held()) == (0); }, testsupport::hangDeadlineMs));
    EXPECT_EQ(changes.size(), 1);
}

struct FallbackCase {
    const char* name;
    Services services;
    bool expectScreenSaver;
    // Lets GoogleTest print a failing case by its name instead of as raw bytes.
    friend void PrintTo(const FallbackCase& c, std::ostream* out) { *out << c.name; }
};

class KeepAwakeFallbackTest : public KeepAwakeTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(KeepAwakeFallbackTest, UsesTheScreenSaverWhenLogindIsMissingOrRefusesAndStaysOffWithNeither) {
    if (testsupport::ranInOwnProcess())
        return;
    ASSERT_NO_FATAL_FAILURE(startServices(GetParam().services));
    QSignalSpy changes(keepAwake.get(), &KeepAwake::activeChanged);
    keepAwake->start(60);
    // Waits for the end of the request rather than for active(), which stays false in the cases
    // without a screensaver.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keepAwake->asking(); }, testsupport::hangDeadlineMs));
    if (!GetParam().expectScreenSaver) {
        EXPECT_FALSE(keepAwake->active());
        EXPECT_EQ(keepAwake->assertion(), 0u);
        EXPECT_FALSE(keepAwake->hasTimer());
        EXPECT_EQ(timers.pending(), 0);
        EXPECT_TRUE(changes.isEmpty());
        return;
    }
    EXPECT_TRUE(keepAwake->active());
    EXPECT_EQ(timers.intervals(), QList<double>{3600.0});
    ASSERT_EQ(screenSaver.inhibits().size(), 1);
    // Only the end is compared: the part before the separator is the application name, which this
    // test leaves open.
    EXPECT_TRUE(screenSaver.inhibits().first().endsWith(QStringLiteral(" / ") + lockName));
    EXPECT_EQ(logind.held(), 0);
    keepAwake->stop();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (screenSaver.released()) == (QList<uint>{101}); }, testsupport::hangDeadlineMs));
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Services, KeepAwakeFallbackTest,
    ::testing::Values(FallbackCase{"NoLogind", {.screenSaver = true}, true},
                      FallbackCase{"LogindRefuses", {.logind = true, .logindRefuses = true, .screenSaver = true}, true},
                      FallbackCase{"Neither", {}, false},
                      FallbackCase{"LogindRefusesAlone", {.logind = true, .logindRefuses = true}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel

#include "keep_awake_test.moc"
