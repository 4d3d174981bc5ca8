/*
 * Places and shows a frameless popup next to a tray item. A click goes through toggleFor to
 * showFor, which records the anchor, settles the size and only then computes the position from
 * both.
 */
#include "app/shell/menu_bar_popup.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

QPoint popupPosition(const QRect& anchor, const QSize& size, const QRect& available) {
    const bool below = anchor.center().y() < available.center().y();
    int x = anchor.center().x() - size.width() / 2;
    // QRect's bottom is its last row, hence the 1; the 4 is the gap. An item at top 0 and 24 high
    // puts the popup at 28.
    int y = below ? anchor.bottom() + 1 + 4 : anchor.top() - size.height() - 4;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // forbids; an oversized popup starts at the left edge.
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - size.width()));
    y = std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - size.height()));
    return {x, y};
}

MenuBarPopup::MenuBarPopup(QWidget* content, QWidget* parent) : QFrame(parent, Qt::Popup) {
    setObjectName(QStringLiteral("menuBarPopup"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content);
}

void MenuBarPopup::showFor(const QRect& itemGeometry) {
    m_anchor = itemGeometry.isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : itemGeometry;
    // Must come before place, which reads size().
    adjustSize();
    place();
    show();
    raise();
    activateWindow();
}

void MenuBarPopup::toggleFor(const QRect& itemGeometry) {
    if (isVisible())
        hide();
    else
        showFor(itemGeometry);
}

void MenuBarPopup::place() {
    const QScreen* screen = QGuiApplication::screenAt(m_anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(m_anchor.topLeft(), size());
    move(popupPosition(m_anchor, size(), available));
}

} // namespace quorvel
