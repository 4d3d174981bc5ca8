#pragma once

#include <QObject>

class QSystemTrayIcon;

namespace quorvel {

class KeepAwakeControl;
class MenuBarPopup;
class ProfileRunner;

// The app's item in the system tray: its image is the label (glyph, running count, bolt), redrawn when either
// changes; a click shows the menu-bar window under it.
class MenuBarItem final : public QObject {
    Q_OBJECT

public:
    MenuBarItem(ProfileRunner& runner, KeepAwakeControl& keepAwake, MenuBarPopup& popup, QObject* parent = nullptr);
    ~MenuBarItem() override;

    // Whether the desktop has a tray to show the item in.
    static bool trayAvailable();
    void show();
    QSystemTrayIcon& trayIcon() { return *m_tray; }

private:
    void redraw();

    ProfileRunner& m_runner;
    KeepAwakeControl& m_keepAwake;
    MenuBarPopup& m_popup;
    QSystemTrayIcon* m_tray;
};

} // namespace quorvel
