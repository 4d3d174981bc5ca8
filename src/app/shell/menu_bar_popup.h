#pragma once

#include <QFrame>
#include <QRect>
#include <QSize>

namespace quorvel {

// Where a popup of size goes for an item at anchor on a screen whose free area is available: centred under the
// item when the item is in the upper half of the screen, above it otherwise, and moved inside the free area.
QPoint popupPosition(const QRect& anchor, const QSize& size, const QRect& available);

// The window that drops down from the menu-bar item, holding the menu-bar view; it closes when the user clicks
// elsewhere.
class MenuBarPopup final : public QFrame {
    Q_OBJECT

public:
    // Takes content as its only child.
    explicit MenuBarPopup(QWidget* content, QWidget* parent = nullptr);

    // Shows the popup at the item's place, or at the pointer when the place is unknown (an empty rect).
    void showFor(const QRect& itemGeometry);
    // A click on the item opens the popup, and a second one closes it.
    void toggleFor(const QRect& itemGeometry);

private:
    void place();

    QRect m_anchor;
};

} // namespace quorvel
