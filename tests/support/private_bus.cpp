#include "private_bus.h"

#include <cstdlib>

namespace quorvel::testsupport {

PrivateBus::PrivateBus() {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address().constData(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address().constData(), 1);
}

} // namespace quorvel::testsupport
