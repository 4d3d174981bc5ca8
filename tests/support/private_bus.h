#pragma once

#include "session_bus.h"

#include <QByteArray>

namespace quorvel::testsupport {

// A D-Bus daemon of the test's own for this process, ended with the object. Constructing it points both the system
// and the session bus variables at it, so code that asks for either bus reaches this one; build it before anything
// connects to a bus. Fails the test when the daemon cannot start.
class PrivateBus final {
public:
    PrivateBus();

    QByteArray address() const { return m_bus.address(); }

private:
    SessionBus m_bus;
};

} // namespace quorvel::testsupport
