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

private:
    HelperDaemon m_server;
    QByteArray m_name;
};

} // namespace quorvel::testsupport
