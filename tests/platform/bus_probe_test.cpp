#include "platform/linux/bus_probe.h"

#include "platform/unique_fd.h"

#include "helper_daemon.h"
#include "scoped_variable.h"
#include "session_bus.h"
#include "silent_bus.h"
#include "test_home.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>

using namespace quorvel;
using namespace std::chrono_literals;
using testsupport::home;

namespace {

// A bus whose daemon takes one client's authentication and then stalls, before it answers the client's "Hello": a
// client that connects waits for good. Ended with the object.
class StallingBus final {
public:
    StallingBus() {
        const QByteArray path = QFile::encodeName(home() + QStringLiteral("/stalling"));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        m_listener = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        EXPECT_EQ(::bind(m_listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_listener.get(), 4), 0);
        m_address = "unix:path=" + path.toPercentEncoding("/");
        m_thread = std::thread([this] {
            m_client = UniqueFd(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
            char buffer[256];
            QByteArray received;
            while (!received.contains("\r\n")) {
                const ssize_t got = ::recv(m_client.get(), buffer, sizeof buffer, 0);
                if (got <= 0)
                    return;
                received.append(buffer, got);
            }
            const QByteArray ok = "OK 0123456789abcdef0123456789abcdef\r\n";
            ::send(m_client.get(), ok.constData(), size_t(ok.size()), MSG_NOSIGNAL);
        });
    }
    ~StallingBus() {
        ::shutdown(m_listener.get(), SHUT_RDWR);
        m_thread.join();
    }

    QByteArray address() const { return m_address; }

private:
    QByteArray m_address;
    UniqueFd m_listener;
    UniqueFd m_client;
    std::thread m_thread;
};

// Only a bus that answers is connected to, found the way libdbus finds it: the first entry that takes the connection
// counts, and an entry that cannot be vouched for ends the search.
TEST(BusProbe, OnlyABusThatAnswersInTimeCounts) {
    const testsupport::SessionBus bus;
    const testsupport::SilentBus silent;
    const StallingBus stalling;
    // Listening on an abstract name, named after the home so that no other test's bus takes it; it prints a guid.
    const testsupport::HelperDaemon abstractBus(
        QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
         QStringLiteral("--address=unix:abstract=") +
             QString::fromLatin1(QFile::encodeName(home() + QStringLiteral("/abstract")).toPercentEncoding("/")),
         QStringLiteral("--print-address=1")});
    ASSERT_TRUE(abstractBus.readyLine().startsWith("unix:abstract=")) << abstractBus.readyLine().constData();
    const QByteArray nothing = "unix:path=" + QFile::encodeName(home()).toPercentEncoding("/") + "/no%20bus";

    struct Case {
        const char* what;
        QByteArray address;
        bool answers;
    };
    const QList<Case> cases{
        {"a bus, its path escaped", bus.address(), true},
        {"a bus on an abstract name", abstractBus.readyLine(), true},
        {"nothing there, then a bus", nothing + ";" + bus.address(), true},
        {"a silent bus", silent.address(), false},
        {"a bus that stalls after the authentication", stalling.address(), false},
        {"a silent bus, then a bus", silent.address() + ";" + bus.address(), false},
        {"nothing there", nothing, false},
        {"another transport, then a bus", "tcp:host=127.0.0.1,port=1;" + bus.address(), false},
        {"an address to listen on", "unix:tmpdir=/tmp", false},
        {"a path too long for a socket", "unix:path=/" + QByteArray(200, 'x'), false},
        {"no address", "", false},
    };
    for (const Case& c : cases) {
        // A bus that answers does so at once; one that is silent stays silent however long it is given.
        EXPECT_EQ(busAnswers(c.address, c.answers ? 20s : 300ms), c.answers) << c.what;
    }
    EXPECT_GE(silent.connections(), 2);
}

TEST(BusProbe, TheAddressesAreTheVariablesElseWhereLibdbusLooks) {
    {
        const testsupport::ScopedVariable system("DBUS_SYSTEM_BUS_ADDRESS", QStringLiteral("unix:path=/x"));
        const testsupport::ScopedVariable session("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:abstract=y"));
        EXPECT_EQ(busAddress(BusKind::system), "unix:path=/x");
        EXPECT_EQ(busAddress(BusKind::session), "unix:abstract=y");
    }
    const testsupport::ScopedVariable system("DBUS_SYSTEM_BUS_ADDRESS", std::nullopt);
    const testsupport::ScopedVariable session("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    EXPECT_EQ(busAddress(BusKind::system), "unix:path=/var/run/dbus/system_bus_socket");
    // Without the session manager's socket in the runtime folder, libdbus would start a bus of its own.
    EXPECT_EQ(busAddress(BusKind::session), QByteArray());
    testsupport::writeFile(home() + QStringLiteral("/runtime/bus"), "not a socket");
    EXPECT_EQ(busAddress(BusKind::session), QByteArray());
    QFile::remove(home() + QStringLiteral("/runtime/bus"));

    const QByteArray path = QFile::encodeName(home() + QStringLiteral("/runtime/bus"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The home's path holds a space, which the address writes escaped.
    EXPECT_EQ(busAddress(BusKind::session), "unix:path=" + path.toPercentEncoding("/", "~"));
    EXPECT_TRUE(busAddress(BusKind::session).contains("%20"));
}

} // namespace
