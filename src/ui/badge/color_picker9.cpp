/*
 * Lays out one RingCell per profile colour and keeps one of them selected. Clicks and arrow keys
 * both end in setSelection, which moves the ring and emits the signal. The picker itself holds the
 * keyboard focus, and showRing passes its state on to the cells.
 */
#include "ui/badge/color_picker9.h"

#include "ui/badge/ring_cell.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace quorvel {
namespace {

constexpr qreal dotDiameter = 22;
constexpr qreal ringDiameter = 28;
constexpr qreal ringWidth = 2;
constexpr qreal dotSpacing = 8;

} // namespace

ColorPicker9::ColorPicker9(ProfileColor selection, QWidget* parent) : QWidget(parent), m_selection(selection) {
    setObjectName(QStringLiteral("colorPicker"));
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (const ProfileColor color : allProfileColors()) {
        auto* dot = new RingCell(
            ringDiameter, ringWidth,
            [color](QPainter& painter, const QRectF& cell) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(nsColor(color));
                painter.drawEllipse(cell.center(), dotDiameter / 2, dotDiameter / 2);
            },
            this);
        // dot() finds the cell by this name, so the two must be built alike.
        dot->setObjectName(QStringLiteral("colorDot:") + colorName(color));
        dot->setToolTip(displayName(color));
        dot->setAccessibleName(displayName(color));
        connect(dot, &RingCell::clicked, this, [this, color] { setSelection(color); });
        row->addWidget(dot, 0, Qt::AlignVCenter);
    }
    // The rings reach past the dots; the dots themselves stand dotSpacing apart.
    const int cellSide = dot(m_selection)->width();
    // A cell is 30 wide (ring 28 plus its width 2) and the dots should repeat every 22 + 8 = 30,
    // so the spacing comes to 0. A larger ring would make the difference negative, hence the floor
    // of 0.
    row->setSpacing(std::max(0, int(dotDiameter + dotSpacing) - cellSide));
    row->addStretch(1);
    showRing();
}

void ColorPicker9::setSelection(ProfileColor selection) {
    // Nothing is emitted for the colour already selected, so an owner can set the value it just
    // heard without causing a loop.
    if (m_selection == selection)
        return;
    m_selection = selection;
    showRing();
    emit selectionChanged(m_selection);
}

RingCell* ColorPicker9::dot(ProfileColor color) const {
    return findChild<RingCell*>(QStringLiteral("colorDot:") + colorName(color), Qt::FindDirectChildrenOnly);
}

void ColorPicker9::showRing() {
    QList<RingCell*> dots;
    for (const ProfileColor color : allProfileColors()) {
        dot(color)->setRingVisible(color == m_selection);
        dots.append(dot(color));
    }
    showFocus(dots, int(allProfileColors().indexOf(m_selection)), hasFocus());
}

void ColorPicker9::keyPressEvent(QKeyEvent* event) {
    const QList<ProfileColor> colors = allProfileColors();
    // With 0 columns, Up and Down move by one cell like Left and Right.
    const std::optional<int> to = arrowMove(event->key(), int(colors.indexOf(m_selection)), int(colors.size()), 0);
    if (!to) {
        // Other keys go to the base class, so that Tab and the parent's shortcuts keep working.
        QWidget::keyPressEvent(event);
        return;
    }
    // At either end the index stays the same, so setSelection returns at once, yet the key counts
    // as handled.
    setSelection(colors[*to]);
}

void ColorPicker9::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus mark depends on hasFocus(), so it is redrawn on every focus change, here and in
    // focusOutEvent.
    showRing();
}

void ColorPicker9::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    showRing();
}

} // namespace quorvel
