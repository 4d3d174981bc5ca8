#include "virtual_display.h"

#include "platform/linux/xcb_display.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace quorvel::testsupport {
namespace {

// Desktops, remote sessions and xvfb-run take display numbers from 0 up; a server started with -displayfd alone takes
// the lowest free one and no lock. It counts a number as free when no server of its own network namespace holds it,
// while the socket files in /tmp/.X11-unix are shared with the servers of every other namespace on the machine: the
// start or end of one of those on the same number replaces or removes this server's file. Each test process takes
// numbers from a stretch of its own far above those instead, by its process id, and never the same one twice. Should
// two stretches meet, the server refuses a number in use and the next one is tried.
int nextDisplayNumber() {
    constexpr int first = 1000;
    constexpr int last = 59000;
    constexpr int stretch = 64;
    static int next = first + int(::getpid() % ((last - first) / stretch)) * stretch;
    const int number = next;
    next = next < last ? next + 1 : first;
    return number;
}

bool displayAnswers(const QByteArray& name) {
    const std::optional<xcb::Display> display = xcb::connectToDisplay(name);
    if (!display)
        return false;
    const xcb::Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(display->connection.get(), xcb_get_input_focus(display->connection.get()), nullptr));
    return reply != nullptr;
}

} // namespace

VirtualDisplay::VirtualDisplay() {
    QString failure;
    for (int attempt = 0; attempt < 16 && m_name.isEmpty(); ++attempt) {
        const QByteArray number = QByteArray::number(nextDisplayNumber());
        // -displayfd writes the number once the server accepts connections: no wait for readiness. Without -noreset
        // the server starts over whenever its last client leaves, as a test's probes (xdotool) do all the time, and
        // a program connecting just then, a tray host say, loses its connection.
        auto server = std::make_unique<HelperDaemon>(
            QStringLiteral("Xvfb"),
            QStringList{QString::fromLatin1(':' + number), QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-noreset"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24")},
            HelperDaemon::OnFailure::leaveToCaller);
        if (server->readyLine() != number) {
            failure = server->failure();
            continue;
        }
        if (!displayAnswers(':' + number)) {
            failure = QStringLiteral("Xvfb on :%1 reported that it is ready but does not answer").arg(number);
            continue;
        }
        m_server = std::move(server);
        m_name = ':' + number;
    }
    if (m_name.isEmpty())
        ADD_FAILURE() << "Xvfb did not start: " << failure.toStdString();
}

QProcessEnvironment VirtualDisplay::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_name));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_bus.addTo(environment);
    return environment;
}

bool VirtualDisplay::answers() const {
    return m_server && m_server->isRunning() && displayAnswers(m_name);
}

void VirtualDisplay::crash() {
    if (m_server)
        m_server->kill();
}

} // namespace quorvel::testsupport
