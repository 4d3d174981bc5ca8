#include "platform/linux/bus_probe.h"

#include "platform/unique_fd.h"

#include <QList>
#include <QtEndian>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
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

// Reads until the received bytes are enough, the peer hangs up or says too much, or the deadline passes.
bool receiveBy(int socket, steady_clock::time_point deadline, QByteArray& received,
               const std::function<bool(const QByteArray&)>& enough) {
    while (!enough(received)) {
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
        if (got <= 0 || received.size() + got > 4096)
            return false;
        received.append(buffer, got);
    }
    return true;
}

bool sendAll(int socket, const QByteArray& bytes) {
    return ::send(socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

// The bus's "Hello", which every client sends first and which the bus answers with the client's name.
QByteArray helloCall() {
    QByteArray message;
    const auto pad = [&message](int alignment) {
        while (message.size() % alignment != 0)
            message.append('\0');
    };
    const auto number = [&message, &pad](quint32 value) {
        pad(4);
        const quint32 little = qToLittleEndian(value);
        message.append(reinterpret_cast<const char*>(&little), 4);
    };
    // Little-endian, a method call, no flags, version 1, no body, serial 1.
    message.append("l\x01\x00\x01", 4);
    number(0);
    number(1);
    const qsizetype lengthAt = message.size();
    number(0);
    const qsizetype fieldsAt = message.size();
    const auto field = [&](char code, char type, const QByteArray& value) {
        pad(8);
        message.append(code);
        message.append("\x01", 1);
        message.append(type);
        message.append('\0');
        number(quint32(value.size()));
        message.append(value);
        message.append('\0');
    };
    field(1, 'o', "/org/freedesktop/DBus");
    field(6, 's', "org.freedesktop.DBus");
    field(2, 's', "org.freedesktop.DBus");
    field(3, 's', "Hello");
    const quint32 length = qToLittleEndian(quint32(message.size() - fieldsAt));
    std::memcpy(message.data() + lengthAt, &length, 4);
    pad(8);
    return message;
}

// Whether the bus goes through a client's whole greeting before the deadline: its answer to the start of an
// authentication, then, when it accepts it, its answer to the "Hello" that follows. A bus that stalls at any point
// would keep a client that connects to it waiting; one that refuses is one libdbus gives up on at once.
bool answersBy(int socket, steady_clock::time_point deadline) {
    const QByteArray greeting =
        QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(::getuid()).toHex() + "\r\n";
    if (!sendAll(socket, greeting))
        return false;
    QByteArray line;
    // An answer is one short line: a peer that hangs up or talks on without ending one is no bus.
    if (!receiveBy(socket, deadline, line, [](const QByteArray& got) { return got.contains("\r\n"); }) ||
        line.indexOf("\r\n") + 2 != line.size() || line.size() > 1024)
        return false;
    if (!line.startsWith("OK "))
        return true;
    if (!sendAll(socket, "BEGIN\r\n" + helloCall()))
        return false;
    // The fixed part of a message's header is 16 bytes: the reply has begun.
    QByteArray reply;
    return receiveBy(socket, deadline, reply, [](const QByteArray& got) { return got.size() >= 16; });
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
