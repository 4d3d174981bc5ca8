#pragma once

#include <QObject>
#include <QRect>

class QSystemTrayIcon;

namespace quorvel {

class KeepAwakeControl;
class ProfileRunner;

// The app's item in the system tray: its image is the label (glyph, running count, bolt), redrawn when either
// changes. A click is reported with the item's place, under which the menu-bar window opens.
class MenuBarItem final : public QObject {
    Q_OBJECT

public:
    MenuBarItem(ProfileRunner& runner, KeepAwakeControl& keepAwake, QObject* parent = nullptr);
    ~MenuBarItem() override;

    // Whether the desktop has a tray to show the item in.
    static bool trayAvailable();
    void show();
    QSystemTrayIcon& trayIcon() { return *m_tray; }

signals:
    // The item's place on the screen, empty where the tray does not tell it.
    void clicked(const QRect& geometry);

private:
    void redraw();

    ProfileRunner& m_runner;
    KeepAwakeControl& m_keepAwake;
    QSystemTrayIcon* m_tray;
};

} // namespace quorvel
