#include "app/shell/app_shell.h"

#include "app/shell/menu_bar_popup.h"
#include "app/shell/window_router.h"
#include "windows/menu_bar/menu_bar_view.h"

namespace quorvel {

AppShell::AppShell(ShellServices services, WindowRouter& router, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_router(router),
      m_model(m_services.store, m_services.runner, m_services.keepAwake, m_services.emails,
              MenuBarActions{
                  .openInTerminal = m_services.openInTerminal,
                  // The router raises and focuses the window, which brings the app to the front.
                  .openMainWindow = [this] { m_router.openMain(); },
                  .openSettings = [this] { m_router.openSettings(); },
                  .quitApp = m_services.quitApp,
              }) {
    m_trayPoll.setInterval(trayPollMs);
    connect(&m_trayPoll, &QTimer::timeout, this, &AppShell::showItemWhenTrayExists);
}

AppShell::~AppShell() = default;

MenuBarPopup& AppShell::popup() {
    // Built on first use, so that it does not hold up the item's first appearance.
    if (m_popup)
        return *m_popup;
    auto* view = new MenuBarView(m_model);
    m_popup = std::make_unique<MenuBarPopup>(view);
    connect(view, &MenuBarView::contentResized, m_popup.get(), [popup = m_popup.get()] {
        if (popup->isVisible())
            popup->adjustSize();
    });
    // A window opened from the menu takes the place of the popup.
    connect(&m_router, &WindowRouter::windowOpened, m_popup.get(), &QWidget::hide);
    return *m_popup;
}

void AppShell::start() {
    showItem();
    openMainWithoutItem();
}

void AppShell::showItem() {
    showItemWhenTrayExists();
}

void AppShell::openMainWithoutItem() {
    if (!m_item)
        m_router.openMain();
}

void AppShell::showItemWhenTrayExists() {
    if (m_item || !m_services.trayAvailable()) {
        if (!m_item)
            m_trayPoll.start();
        return;
    }
    m_trayPoll.stop();
    m_item = std::make_unique<MenuBarItem>(m_services.runner, m_services.keepAwake);
    connect(m_item.get(), &MenuBarItem::clicked, this, [this](const QRect& geometry) { popup().toggleFor(geometry); });
    m_item->show();
}

} // namespace quorvel
