/*
 * Makes the two directory entries by system calls on the path's file-name-encoded bytes. Both fail
 * when something already exists at the path, and each failure is thrown as std::runtime_error.
 */
#include "special_files.h"

#include "platform/unique_fd.h"

#include <QFile>

#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace quorvel::testsupport {

void makeSocket(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // On Linux sun_path holds 108 bytes: 107 bytes fit and leave a zero byte from the initializer
    // as terminator, 108 throw.
    if (std::size_t(native.size()) >= sizeof address.sun_path)
        throw std::runtime_error("socket path too long: " + native.toStdString());
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
    const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.isValid() || ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot bind " + native.toStdString());
}

void makeFifo(const QString& path) {
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        throw std::runtime_error("cannot make a pipe at " + path.toStdString());
}

} // namespace quorvel::testsupport
