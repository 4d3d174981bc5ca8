#pragma once

#include "helper_daemon.h"

#include <QByteArray>
#include <QProcessEnvironment>

namespace quorvel::testsupport {

// A D-Bus daemon of the test's own, as a desktop session has, ended with the object. A program that finds an X
// display and no session bus makes libdbus start one through dbus-launch, and that bus outlives the program and the
// test: every program a test starts on a display is given this one. Fails the test when the daemon cannot start.
class SessionBus final {
public:
    SessionBus();

    QByteArray address() const { return m_daemon.readyLine(); }
    // Points a program's session bus at this one.
    void addTo(QProcessEnvironment& environment) const;

private:
    HelperDaemon m_daemon;
};

} // namespace quorvel::testsupport
