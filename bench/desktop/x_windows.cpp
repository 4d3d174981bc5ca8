/*
 * Lists the visible windows of an X display that carry a class, and makes a chosen one active. All
 * calls share one xcb connection, opened in the constructor and closed in the destructor; when it
 * could not be opened the pointer stays null, listing gives an empty list and focusing does
 * nothing. A listing is a depth-first walk from the root of the first screen, which hands each
 * level its parent's position and the nearest class above it.
 */
#include "x_windows.h"

#include <cstdlib>
#include <memory>

namespace quorvel::bench {
namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they need free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

} // namespace

XWindows::XWindows(const QByteArray& display) {
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        // xcb_connect gives a connection object even when it fails, and that object must be
        // released too.
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

XWindows::~XWindows() {
    if (m_connection)
        xcb_disconnect(m_connection);
}

QList<ShownWindow> XWindows::shown() {
    QList<ShownWindow> windows;
    if (m_connection)
        collect(m_root, {0, 0}, {}, windows);
    return windows;
}

void XWindows::focus(const ShownWindow& window) {
    if (!m_connection)
        return;
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window.id, XCB_CURRENT_TIME);
    // What a window manager publishes about the active window, which programs read to know the frontmost app.
    const char name[] = "_NET_ACTIVE_WINDOW";
    // The 0 asks the server to create the atom if no window manager has done so; the length leaves
    // out the closing NUL.
    const Reply<xcb_intern_atom_reply_t> active(
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr));
    if (active)
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, active->atom, XCB_ATOM_WINDOW, 32, 1,
                            &window.id);
    // The round trip makes sure the server has done it.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void XWindows::collect(xcb_window_t window, QPoint origin, const QByteArray& container, QList<ShownWindow>& into) {
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    // A window can be destroyed between two requests; its reply is then null and the walk goes on
    // without it.
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int index = 0; index < count; ++index) {
        const xcb_window_t child = children[index];
        // All three requests go out before the first reply is awaited, so a child costs about one
        // round trip instead of three.
        const auto attributesCookie = xcb_get_window_attributes(m_connection, child);
        const auto geometryCookie = xcb_get_geometry(m_connection, child);
        // The length counts 4-byte units: up to 1,024 bytes are read.
        const auto classCookie = xcb_get_property(m_connection, 0, child, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, attributesCookie, nullptr));
        const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_connection, geometryCookie, nullptr));
        const Reply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(m_connection, classCookie, nullptr));
        // An unmapped window hides its whole subtree.
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        // X gives positions relative to the parent: a child at (10, 5) in a parent at (100, 50)
        // lands at (110, 55).
        const QRect rect(origin.x() + geometry->x, origin.y() + geometry->y, geometry->width, geometry->height);
        QByteArray inner = container;
        if (wmClass && xcb_get_property_value_length(wmClass.get()) > 0) {
            // Two NUL-terminated strings: the instance, then the class.
            const QByteArray value(static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                                   xcb_get_property_value_length(wmClass.get()));
            // "a\0B\0" splits into "a", "B" and an empty piece; a value without a NUL gives one
            // piece and an empty class.
            const QList<QByteArray> names = value.split('\0');
            const QByteArray className = names.size() > 1 ? names[1] : QByteArray();
            into.append({child, names[0], className, rect, container});
            inner = className;
        }
        // Windows without a class are searched too, and pass the container they were given on to
        // their children.
        collect(child, rect.topLeft(), inner, into);
    }
}

} // namespace quorvel::bench
