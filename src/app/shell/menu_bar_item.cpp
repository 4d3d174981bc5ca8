#include "app/shell/menu_bar_item.h"

#include "app/shell/menu_bar_label.h"
#include "app/shell/menu_bar_popup.h"
#include "services/profile_services/profile_services.h"

#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace quorvel {
namespace {

// Tray panels are dark on most desktops; there is no template tinting to follow the panel.
const QColor labelTint(245, 245, 245);

} // namespace

MenuBarItem::MenuBarItem(ProfileRunner& runner, KeepAwakeControl& keepAwake, MenuBarPopup& popup, QObject* parent)
    : QObject(parent), m_runner(runner), m_keepAwake(keepAwake), m_popup(popup), m_tray(new QSystemTrayIcon(this)) {
    m_tray->setToolTip(QStringLiteral("Quorvel"));
    connect(&m_runner, &ProfileRunner::runningChanged, this, &MenuBarItem::redraw);
    connect(&m_keepAwake, &KeepAwakeControl::activeChanged, this, &MenuBarItem::redraw);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context ||
            reason == QSystemTrayIcon::DoubleClick) {
            if (m_popup.isVisible())
                m_popup.hide();
            else
                m_popup.showFor(m_tray->geometry());
        }
    });
    redraw();
}

MenuBarItem::~MenuBarItem() = default;

bool MenuBarItem::trayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void MenuBarItem::show() {
    m_tray->show();
}

void MenuBarItem::redraw() {
    const int count = int(m_runner.runningIds().size());
    const bool awake = m_keepAwake.active();
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(menuBarLabelImage(count, awake, labelTint, ratio)));
    m_tray->setIcon(icon);
}

} // namespace quorvel
