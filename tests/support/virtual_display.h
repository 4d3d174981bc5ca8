#pragma once

#include "helper_daemon.h"
#include "session_bus.h"

#include <QByteArray>
#include <QProcessEnvironment>

#include <memory>

namespace quorvel::testsupport {

// An Xvfb server of the test's own on a display number no other server of the suite takes, with a session bus as a
// desktop session has, both ended with the object. Fails the test when Xvfb cannot start: tests that need X never
// skip.
class VirtualDisplay final {
public:
    VirtualDisplay();

    // ":<number>", or empty when the server did not start.
    QByteArray name() const { return m_name; }
    // This process's environment for a program on the display: the display, the session bus, and no platform chosen
    // for Qt programs, which then take X.
    QProcessEnvironment environment() const;

    // Whether the server still runs and answers a request: worth asking before a program is started on it, which
    // would otherwise fail with no word of why.
    bool answers() const;

    // Ends the server at once, as a crash of the display server or the end of the session does to the programs
    // that show on it.
    void crash();

private:
    std::unique_ptr<HelperDaemon> m_server;
    QByteArray m_name;
    SessionBus m_bus;
};

} // namespace quorvel::testsupport
