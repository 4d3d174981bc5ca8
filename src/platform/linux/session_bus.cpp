#include "platform/session_bus.h"

#include "platform/linux/bus_probe.h"

#include <QByteArray>
#include <QtGlobal>

#include <atomic>

namespace quorvel {
namespace {

// An address of no transport libdbus knows: every connection to it fails at once, and none is started.
constexpr char unreachable[] = "disabled:";

std::atomic<bool> disabledHere = false;

} // namespace

void disableUnreachableSessionBus(std::chrono::milliseconds within) {
    const QByteArray address = busAddress(BusKind::session);
    // Only a bus on a Unix socket can be probed: one on another transport is left to whoever set it.
    if (!address.isEmpty() && (!address.startsWith("unix:") || busAnswers(address, within)))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", unreachable);
    disabledHere = true;
}

bool sessionBusDisabledHere() {
    return disabledHere;
}

} // namespace quorvel
