/*
 * Listens on a Unix socket and lets a thread accept clients without ever answering them. The
 * thread holds the connections until the deadline, notes whether one was still open, closes them,
 * and from then on drops newcomers. The destructor wakes it through a pipe in either phase and
 * joins it, while the counters are atomic because the test reads them as the thread runs.
 */
#include "silent_bus.h"

#include "test_home.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvel::testsupport {
namespace {

// Reads what the client sent; false once it has hung up.
bool stillConnected(int fd) {
    char buffer[256];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // Earlier data must be drained before the state shows: a result of 0 then means the client
        // closed, and EAGAIN that it is still there with nothing more to read.
        if (got > 0)
            continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
}

} // namespace

SilentBus::SilentBus(std::chrono::milliseconds deadline) {
    // Each bus gets its own number, since binding to a path that already exists fails.
    static int made = 0;
    // A short path, so that it fits a socket's name.
    const QByteArray path =
        QFile::encodeName(makeFolder(home() + QStringLiteral("/silent"))) + "/" + QByteArray::number(++made);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equality is refused too, which leaves room for the closing NUL.
    if (size_t(path.size()) >= sizeof(address.sun_path)) {
        ADD_FAILURE() << "the silent bus's path is too long: " << path.constData();
        return;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    m_listener.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    int ends[2];
    if (!m_listener.isValid() ||
        ::bind(m_listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener.get(), 64) != 0 || ::pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "the silent bus cannot listen: " << std::strerror(errno);
        return;
    }
    m_stopRead.reset(ends[0]);
    m_stopWrite.reset(ends[1]);
    // D-Bus addresses allow a bare slash but not a tilde, which Qt would otherwise leave
    // unescaped.
    m_address = "unix:path=" + path.toPercentEncoding("/", "~");
    // Started last, because the thread uses the listener and the pipe set up above.
    m_thread = std::thread([this, deadline] { run(deadline); });
}

SilentBus::~SilentBus() {
    // No thread exists when the constructor gave up early.
    if (!m_thread.joinable())
        return;
    const char stop = 0;
    [[maybe_unused]] const ssize_t written = ::write(m_stopWrite.get(), &stop, 1);
    // The thread must have ended before the descriptors it polls are destroyed.
    m_thread.join();
}

void SilentBus::run(std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    std::vector<UniqueFd> clients;
    for (;;) {
        // Worked out anew on each pass, so arriving clients do not postpone the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd waits[2]{{m_stopRead.get(), POLLIN, 0}, {m_listener.get(), POLLIN, 0}};
        // An interrupted poll leaves the fresh revents at zero, so the loop simply goes round
        // again.
        if (::poll(waits, 2, int(left.count())) < 0 && errno != EINTR)
            break;
        // Stopped before the deadline, the object never reports a hang-up.
        if (waits[0].revents != 0)
            return;
        if (waits[1].revents & POLLIN) {
            UniqueFd client(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (client.isValid()) {
                clients.push_back(std::move(client));
                ++m_connections;
            }
        }
    }
    // Must come before the clients are closed. One that left earlier does not count as waiting.
    for (const UniqueFd& client : clients) {
        if (stillConnected(client.get()))
            m_hungUp = true;
    }
    clients.clear();
    // Every later client is hung up on at once.
    for (;;) {
        pollfd waits[2]{{m_stopRead.get(), POLLIN, 0}, {m_listener.get(), POLLIN, 0}};
        // There is no deadline any more; the stop pipe ends this wait.
        if (::poll(waits, 2, -1) < 0 && errno != EINTR)
            return;
        if (waits[0].revents != 0)
            return;
        if (waits[1].revents & POLLIN) {
            const UniqueFd client(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
            ++m_connections;
        }
    }
}

} // namespace quorvel::testsupport
