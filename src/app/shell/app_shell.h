#pragma once

#include "windows/menu_bar/menu_bar_model.h"

#include <QObject>

#include <functional>
#include <memory>

namespace quorvel {

class AccountEmails;
class KeepAwakeControl;
class MenuBarItem;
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
};

// The app's presence on the desktop: the menu-bar item with its window, whose "Manage Profiles…" and "Settings…"
// open the router's windows. Where the desktop has no tray, the main window opens at start instead, so the app
// stays reachable.
class AppShell final : public QObject {
    Q_OBJECT

public:
    AppShell(ShellServices services, WindowRouter& router, QObject* parent = nullptr);
    ~AppShell() override;

    // Shows the menu-bar item, or the main window where there is no tray.
    void start();

    MenuBarModel& model() { return m_model; }
    MenuBarPopup& popup() { return *m_popup; }
    // Null until start, and where there is no tray.
    MenuBarItem* item() const { return m_item.get(); }

private:
    ShellServices m_services;
    WindowRouter& m_router;
    MenuBarModel m_model;
    std::unique_ptr<MenuBarPopup> m_popup;
    std::unique_ptr<MenuBarItem> m_item;
};

} // namespace quorvel
