#include "platform/linux/bus_probe.h"

#include "platform/unique_fd.h"

#include <QList>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvel {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

struct UnixEndpoint {
    QByteArray name;
    bool abstract = false;
};

// The Unix socket an entry of an address names ("unix:path=..." or "unix:abstract=...", other keys ignored); none
// for every other kind of entry.
std::optional<UnixEndpoint> unixEndpoint(const QByteArray& entry) {
    if (!entry.startsWith("unix:"))
        return std::nullopt;
    for (const QByteArray& pair : entry.mid(5).split(',')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = pair.left(equals);
        if (equals > 0 && (key == "path" || key == "abstract"))
            return UnixEndpoint{QByteArray::fromPercentEncoding(pair.mid(equals + 1)), key == "abstract"};
    }
    return std::nullopt;
}

// A socket connected to the endpoint, or none, and then whether libdbus would go on to the next entry.
struct Connected {
    UniqueFd socket;
    bool tryNext = false;
};

Connected connectTo(const UnixEndpoint& endpoint) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name follows a NUL byte; a path is followed by one.
    const qsizetype used = endpoint.name.size() + 1;
    if (endpoint.name.isEmpty() || used > qsizetype(sizeof(address.sun_path)))
        return {UniqueFd(), true};
    std::memcpy(address.sun_path + (endpoint.abstract ? 1 : 0), endpoint.name.constData(), endpoint.name.size());
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(used));
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.isValid())
        return {};
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0)
        return {std::move(socket)};
    // A socket whose queue of connections not yet taken is full keeps a blocking connect, as libdbus's is, waiting.
    return {UniqueFd(), errno != EAGAIN && errno != EINTR};
}

// Whether the bus answers the start of an authentication with a line before the deadline. Which answer it gives does
// not matter: one that talks is one that libdbus either gets through to or gives up on at once.
bool answersBy(int socket, steady_clock::time_point deadline) {
    const QByteArray greeting =
        QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(::getuid()).toHex() + "\r\n";
    if (::send(socket, greeting.constData(), size_t(greeting.size()), MSG_NOSIGNAL) != greeting.size())
        return false;
    QByteArray received;
    while (!received.contains("\r\n")) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd entry{socket, POLLIN, 0};
        const int ready = ::poll(&entry, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[256];
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // An answer is one short line: a peer that hangs up or talks on without ending one is no bus.
        if (got <= 0 || received.size() + got > 1024)
            return false;
        received.append(buffer, got);
    }
    return true;
}

} // namespace

QByteArray busAddress(BusKind kind) {
    const QByteArray set = qgetenv(kind == BusKind::system ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS");
    if (!set.isEmpty())
        return set;
    if (kind == BusKind::system)
        return "unix:path=/var/run/dbus/system_bus_socket";
    // The bus of the user's session manager, which libdbus looks for before it would start a bus of its own.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray path = runtime + "/bus";
    struct stat info {};
    if (runtime.isEmpty() || ::stat(path.constData(), &info) != 0 || !S_ISSOCK(info.st_mode) ||
        info.st_uid != ::getuid())
        return {};
    return "unix:path=" + path.toPercentEncoding("/", "~");
}

bool busAnswers(const QByteArray& address, milliseconds within) {
    const steady_clock::time_point deadline = steady_clock::now() + within;
    for (const QByteArray& entry : address.split(';')) {
        if (entry.isEmpty())
            continue;
        const std::optional<UnixEndpoint> endpoint = unixEndpoint(entry);
        if (!endpoint)
            return false;
        const Connected connected = connectTo(*endpoint);
        if (connected.socket.isValid())
            return answersBy(connected.socket.get(), deadline);
        if (!connected.tryNext)
            return false;
    }
    return false;
}

} // namespace quorvel
