#pragma once

#include <QByteArray>
#include <QStringList>

namespace quorvel {

// The message in which a later start of the app hands its arguments to the running instance: the magic "QVA1", the
// number of arguments, then each argument's length and UTF-8 bytes, numbers as 32-bit big-endian.
QByteArray encodeHandOver(const QStringList& arguments);

struct HandOverDecoding {
    enum class State { incomplete, complete, invalid };
    State state = State::incomplete;
    QStringList arguments; // when complete
};

// Reads a message from the bytes received so far: incomplete until all of it is there; invalid when it is not such
// a message or larger than any start passes (1024 arguments, 1 MiB in all).
HandOverDecoding decodeHandOver(const QByteArray& received);

} // namespace quorvel
