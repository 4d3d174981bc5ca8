/*
 * Finds which process owns the focused window and brings a given process's windows forward, by
 * reading window properties and asking the window manager through client messages. The constructor
 * looks up the three property atoms once, and both operations then go through the same property
 * reader. Reads that fail come back as an empty list, so a lost reply looks the same as having no
 * window.
 */
#include "platform/linux/x11_window_activation.h"

#include "platform/linux/xcb_display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>
#include <cstring>

namespace quorvel {
namespace {

using xcb::Reply;

class NoDisplayActivation final : public WindowActivation {
public:
    std::optional<qint32> activeProcess() override { return std::nullopt; }
    bool activateProcess(qint32) override { return false; }
};

class X11Activation final : public WindowActivation {
public:
    // The atom lookups already talk to the server, so m_connection has to stay declared before the
    // atom members, which are initialised in declaration order.
    X11Activation(xcb::Connection connection, xcb_window_t root)
        : m_connection(std::move(connection)), m_root(root), m_activeWindow(atom("_NET_ACTIVE_WINDOW")),
          m_clientList(atom("_NET_CLIENT_LIST")), m_windowPid(atom("_NET_WM_PID")) {}

    std::optional<qint32> activeProcess() override {
        const auto windows = windowProperty(m_root, m_activeWindow);
        // The property may hold window 0 when nothing has the focus.
        if (windows.empty() || windows.front() == XCB_WINDOW_NONE)
            return std::nullopt;
        return processOf(windows.front());
    }

    bool activateProcess(qint32 pid) override {
        bool found = false;
        for (const xcb_window_t window : windowProperty(m_root, m_clientList)) {
            // A window without a process id yields nullopt, which never equals pid, so it is
            // skipped.
            if (processOf(window) != pid)
                continue;
            found = true;
            xcb_map_window(m_connection.get(), window);
            // Source 2 says a pager asks: window managers honour it without focus-stealing checks.
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = m_activeWindow;
            event.data.data32[0] = 2;
            event.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(m_connection.get(), 0, m_root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
        }
        // Requests are buffered on the client side; without this the last ones could wait unsent.
        // The result says that a window was found, not that the window manager acted.
        xcb_flush(m_connection.get());
        return found;
    }

private:
    xcb_atom_t atom(const char* name) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection.get(), xcb_intern_atom(m_connection.get(), 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::vector<uint32_t> windowProperty(xcb_window_t window, xcb_atom_t property) {
        return cardinals(window, property, XCB_ATOM_WINDOW);
    }

    std::optional<qint32> processOf(xcb_window_t window) {
        const auto values = cardinals(window, m_windowPid, XCB_ATOM_CARDINAL);
        if (values.empty() || values.front() == 0)
            return std::nullopt;
        return qint32(values.front());
    }

    // Asks for at most 4096 values of 32 bits. A missing property reports format 0 and one of
    // another type arrives without data, so both give an empty list. The length is in bytes: three
    // windows are 12 bytes, hence 3 values.
    std::vector<uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection.get(), xcb_get_property(m_connection.get(), 0, window, property, type, 0, 4096), nullptr));
        if (!reply || reply->format != 32)
            return {};
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }

    xcb::Connection m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_activeWindow;
    xcb_atom_t m_clientList;
    xcb_atom_t m_windowPid;
};

} // namespace

std::unique_ptr<WindowActivation> createWindowActivation() {
    auto display = xcb::connectToDisplay();
    if (!display)
        return std::make_unique<NoDisplayActivation>();
    return std::make_unique<X11Activation>(std::move(display->connection), display->root);
}

} // namespace quorvel
