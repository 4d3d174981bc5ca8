#pragma once

#include "platform/unique_fd.h"

#include <QString>

namespace quorvel {

// A local stream socket bound at path, reachable by this user only, that refuses every connection until it listens:
// a process takes the address before it can answer, and those who connect meanwhile are told to come back rather than
// kept waiting. Throws FileError when the socket cannot be made there (a path too long for a local address, a
// folder that cannot be written); nothing is left at path then.
UniqueFd bindLocalSocket(const QString& path);

// Begins to queue connections on a socket of bindLocalSocket. Throws FileError when the system refuses.
void listenOnLocalSocket(const UniqueFd& socket, const QString& path);

} // namespace quorvel
