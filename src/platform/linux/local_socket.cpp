/*
 * Sets up a listening stream socket at a path in two steps. bindLocalSocket creates the file and
 * restricts its mode; listenOnLocalSocket, called after it with the same path, lets clients
 * connect.
 */
#include "platform/local_socket.h"

#include "platform/error.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvel {
namespace {

[[noreturn]] void fail(const QString& path, int error) {
    throw FileError(path, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

UniqueFd bindLocalSocket(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A zero byte must still fit after the path: with the 108 bytes Linux gives sun_path, 107 pass
    // and 108 do not. An empty path would bind an abstract name, with no file to restrict.
    if (encoded.isEmpty() || size_t(encoded.size()) >= sizeof address.sun_path)
        fail(path, ENAMETOOLONG);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.isValid())
        fail(path, errno);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        fail(path, errno);
    // Owner-only before it listens: until then nobody can connect, whatever the mode the file was made with.
    if (::chmod(encoded.constData(), 0600) != 0) {
        // Kept before unlink, which may overwrite errno.
        const int error = errno;
        ::unlink(encoded.constData());
        fail(path, error);
    }
    return socket;
}

void listenOnLocalSocket(const UniqueFd& socket, const QString& path) {
    if (::listen(socket.get(), SOMAXCONN) != 0)
        fail(path, errno);
}

} // namespace quorvel
