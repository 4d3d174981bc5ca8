/*
 * Points both bus variables of this process at one private daemon.
 */
#include "private_bus.h"

#include <QtGlobal>

namespace quorvel::testsupport {

PrivateBus::PrivateBus() {
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address());
}

} // namespace quorvel::testsupport
