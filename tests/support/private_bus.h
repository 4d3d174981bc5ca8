#pragma once

#include <QByteArray>
#include <QProcess>

namespace quorvel::testsupport {

// A D-Bus daemon of the test's own, ended with the object. Constructing it points both the system and the
// session bus variables at it, so code that asks for either bus reaches this one; build it before anything
// connects to a bus. Fails the test when the daemon cannot start.
class PrivateBus final {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    QByteArray address() const { return m_address; }

private:
    QProcess m_daemon;
    QByteArray m_address;
};

} // namespace quorvel::testsupport
