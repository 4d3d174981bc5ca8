#pragma once

#include "helper_daemon.h"

#include <QByteArray>

namespace quorvel::testsupport {

// An Xvfb server of the test's own on a display number it picks itself, ended with the object. Fails the test
// when Xvfb cannot start: tests that need X never skip.
class VirtualDisplay final {
public:
    VirtualDisplay();

    // ":<number>", or empty when the server did not start.
    QByteArray name() const { return m_name; }

    // Ends the server at once, as a crash of the display server or the end of the session does to the programs
    // that show on it.
    void crash() { m_server.kill(); }

private:
    HelperDaemon m_server;
    QByteArray m_name;
};

} // namespace quorvel::testsupport
