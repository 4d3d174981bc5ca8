#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>

#include <xcb/xcb.h>

namespace quorvel::bench {

// A window the X server shows: mapped, with every ancestor mapped.
struct ShownWindow {
    xcb_window_t id = 0;
    // The first string of WM_CLASS: the program's resource name (its file name for Qt programs).
    QByteArray instance;
    // The second string of WM_CLASS: the program's class.
    QByteArray className;
    // In root-window coordinates.
    QRect geometry;
    // The class of the nearest enclosing window that has one: "trayer" for an icon docked in that tray host.
    QByteArray container;
};

// One connection to an X display, for looking at its windows from outside the programs that own them.
class XWindows final {
public:
    explicit XWindows(const QByteArray& display);
    ~XWindows();
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    bool isConnected() const { return m_connection != nullptr; }
    // Every shown window that has a WM_CLASS, at any depth (a tray icon lies inside the tray host's window).
    QList<ShownWindow> shown();
    // Makes the window the active one, as a window manager does for the window a user opened: it gets the keyboard
    // and the root window names it as active.
    void focus(const ShownWindow& window);

private:
    void collect(xcb_window_t window, QPoint origin, const QByteArray& container, QList<ShownWindow>& into);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

} // namespace quorvel::bench
