#include "app/shell/menu_bar_item.h"

#include "app/shell/menu_bar_label.h"
#include "services/profile_services/profile_services.h"

#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace quorvel {

MenuBarItem::MenuBarItem(ProfileRunner& runner, KeepAwakeControl& keepAwake, QObject* parent)
    : QObject(parent), m_runner(runner), m_keepAwake(keepAwake), m_tray(new QSystemTrayIcon(this)) {
    connect(&m_runner, &ProfileRunner::runningChanged, this, &MenuBarItem::redraw);
    connect(&m_keepAwake, &KeepAwakeControl::activeChanged, this, &MenuBarItem::redraw);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context ||
            reason == QSystemTrayIcon::DoubleClick)
            emit clicked(m_tray->geometry());
    });
    redraw();
}

MenuBarItem::~MenuBarItem() = default;

bool MenuBarItem::trayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void MenuBarItem::show() {
    m_tray->show();
    // The slot's shape is known once the tray has taken the item.
    redraw();
}

void MenuBarItem::redraw() {
    const int count = int(m_runner.runningIds().size());
    const bool awake = m_keepAwake.active();
    // Trays that embed their items give a square slot, into which a wide label would shrink past reading.
    const QRect slot = m_tray->geometry();
    const LabelSlot shape = slot.width() >= 2 * slot.height() && !slot.isEmpty() ? LabelSlot::wide : LabelSlot::square;
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(menuBarLabelImage(count, awake, ratio, shape)));
    m_tray->setIcon(icon);
    m_tray->setToolTip(menuBarToolTip(count, awake));
}

} // namespace quorvel
