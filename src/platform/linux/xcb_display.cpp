/*
 * Opens an X connection and finds the root window of the screen that the display name selects.
 */
#include "platform/linux/xcb_display.h"

namespace quorvel::xcb {

std::optional<Display> connectToDisplay(const QByteArray& name) {
    const QByteArray display = name.isEmpty() ? qgetenv("DISPLAY") : name;
    if (display.isEmpty())
        return std::nullopt;
    int screenNumber = 0;
    Connection connection(xcb_connect(display.constData(), &screenNumber));
    // xcb_connect returns an object even on failure, so the error state is what tells; Connection
    // releases it on this path too.
    if (xcb_connection_has_error(connection.get()))
        return std::nullopt;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return std::nullopt;
    const xcb_window_t root = screens.data->root;
    return Display{std::move(connection), root};
}

} // namespace quorvel::xcb
