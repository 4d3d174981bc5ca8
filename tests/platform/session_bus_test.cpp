#include "platform/session_bus.h"

#include "scoped_variable.h"
#include "session_bus.h"
#include "silent_bus.h"
#include "test_home.h"

#include <QString>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

QString sessionAddress() {
    return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
}

// A bus that answers, or one on a transport that cannot be probed, is kept; where there is none to reach, or the one
// named never answers, the process is pointed at an address no client connects to, so that nothing in it starts a
// bus of its own or waits on one. Which of these it was is told once set, for the programs the app starts.
TEST(SessionBus, OnlyABusThatCannotBeReachedIsDisabled) {
    const testsupport::SessionBus bus;
    const testsupport::SilentBus silent;
    const QString live = QString::fromUtf8(bus.address());
    const QString tcp = QStringLiteral("tcp:host=localhost,port=1");
    for (const QString& kept : {live, tcp}) {
        const testsupport::ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", kept);
        disableUnreachableSessionBus(5s);
        EXPECT_EQ(sessionAddress(), kept);
        EXPECT_FALSE(sessionBusDisabledHere());
    }

    struct Case {
        const char* what;
        std::optional<QString> address;
    };
    const Case unreachable[] = {
        {"a bus that never answers", QString::fromUtf8(silent.address())},
        {"no address, and no bus of the session manager", std::nullopt},
    };
    const testsupport::ScopedVariable runtime("XDG_RUNTIME_DIR", testsupport::home());
    for (const Case& c : unreachable) {
        SCOPED_TRACE(c.what);
        const testsupport::ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", c.address);
        disableUnreachableSessionBus(200ms);
        EXPECT_EQ(sessionAddress(), QStringLiteral("disabled:"));
        EXPECT_TRUE(sessionBusDisabledHere());
    }
}

} // namespace
