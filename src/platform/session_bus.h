#pragma once

#include <chrono>

namespace quorvel {

// Keeps this process from starting a D-Bus session bus of its own, or waiting on one that does not answer. Where no
// session bus can be reached (no address is set and the session manager runs none) or the one named does not answer
// within the time, the process's DBUS_SESSION_BUS_ADDRESS is pointed at an address no client can connect to, so that
// whatever asks for the session bus (the tray's check among them) is refused at once: libdbus would otherwise start a
// bus and a launcher that outlive the app, or wait on the bus that hangs. Waits at most the time; call it before the
// application object exists.
void disableUnreachableSessionBus(std::chrono::milliseconds within);

// Whether disableUnreachableSessionBus set the variable: the programs we start look for a bus of their own instead.
bool sessionBusDisabledHere();

} // namespace quorvel
