#pragma once

#include <QByteArray>

#include <chrono>

// Whether a D-Bus bus will talk before anything connects to it for good. Qt makes every bus connection of the process
// on one thread of its own, and a bus that accepts the connection and never answers keeps that thread, the caller and
// the app's exit waiting for good; so the app connects only to a bus that has just answered.
namespace quorvel {

enum class BusKind { system, session };

// The address libdbus connects to for the bus: its variable, else the place where it looks by default. Empty for a
// session bus that libdbus could only reach by starting one of its own (autolaunch), which would outlive the app.
QByteArray busAddress(BusKind kind);

// Whether the bus at the address goes through a client's greeting within the time (its answer to an authentication
// and, when it accepts it, to the "Hello" every client then sends), tried as libdbus tries it: entry by entry, the
// first one that takes the connection counts. Only Unix-socket entries can be
// vouched for; an entry of any other transport counts as not answering. Waits at most the time, so it belongs in a
// background task.
bool busAnswers(const QByteArray& address, std::chrono::milliseconds within);

} // namespace quorvel
