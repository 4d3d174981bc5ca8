#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace quorvel::xcb {

// Replies and events of xcb are malloc'ed and freed by their reader.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// A connection to an X display and the root window of its default screen.
struct Display {
    Connection connection;
    xcb_window_t root = 0;
};

// Connects to the display named, or to $DISPLAY when the name is empty; none when there is no display to reach.
std::optional<Display> connectToDisplay(const QByteArray& name = {});

} // namespace quorvel::xcb
