#pragma once

#include "app/shell/menu_bar_item.h"
#include "windows/menu_bar/menu_bar_model.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace quorvel {

class AccountEmails;
class KeepAwakeControl;
class MenuBarPopup;
class ProfileRunner;
class ProfileStore;
class WindowRouter;

// What the app's shell is built over.
struct ShellServices {
    ProfileStore& store;
    ProfileRunner& runner;
    KeepAwakeControl& keepAwake;
    AccountEmails& emails;
    std::function<void(const Profile&)> openInTerminal;
    std::function<void()> quitApp;
    // Whether the desktop has a tray now; a tray host may start after the app.
    std::function<bool()> trayAvailable = &MenuBarItem::trayAvailable;
};

// The app's presence on the desktop: the menu-bar item with its window, whose "Manage Profiles…" and "Settings…"
// open the router's windows. Where the desktop has no tray, the main window opens at start instead, so the app
// stays reachable, and the item is shown as soon as a tray appears.
class AppShell final : public QObject {
    Q_OBJECT

public:
    AppShell(ShellServices services, WindowRouter& router, QObject* parent = nullptr);
    ~AppShell() override;

    // How often the shell looks for a tray while there is none.
    static constexpr int trayPollMs = 1000;

    // Shows the menu-bar item, or the main window where there is no tray yet.
    void start();
    // The two halves of start, for a start-up that shows the item at once but the main window only once the data it
    // shows has been put back: the item, or the look for a tray while there is none; then the main window, when no
    // item is shown by then.
    void showItem();
    void openMainWithoutItem();

    MenuBarModel& model() { return m_model; }
    MenuBarPopup& popup();
    // Null until start, and while there is no tray.
    MenuBarItem* item() const { return m_item.get(); }

private:
    void showItemWhenTrayExists();

    ShellServices m_services;
    WindowRouter& m_router;
    MenuBarModel m_model;
    // Null until first shown or asked for.
    std::unique_ptr<MenuBarPopup> m_popup;
    std::unique_ptr<MenuBarItem> m_item;
    // Runs only while there is no tray.
    QTimer m_trayPoll;
};

} // namespace quorvel
