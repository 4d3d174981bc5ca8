/*
 * Draws a single picker choice and supplies the keyboard logic that pickers share. A cell paints
 * its content through a callback, then the selection ring and the focus mark over it. arrowMove
 * only computes an index and showFocus only marks a cell; the picker owns the selection and
 * connects the two.
 */
#include "ui/badge/ring_cell.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

RingCell::RingCell(qreal ringDiameter, qreal ringWidth, PaintContent paintContent, QWidget* parent)
    : QAbstractButton(parent), m_ringDiameter(ringDiameter), m_ringWidth(ringWidth),
      m_paintContent(std::move(paintContent)) {
    // The ring's line lies half inside and half outside its diameter, so one full width is added:
    // 28 and 2 give 30.
    const int side = int(std::ceil(ringDiameter + ringWidth));
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void RingCell::setFocusShown(bool shown) {
    if (m_focusShown == shown)
        return;
    m_focusShown = shown;
    update();
}

void RingCell::setRingVisible(bool visible) {
    if (m_ringVisible == visible)
        return;
    m_ringVisible = visible;
    update();
}

void RingCell::setPaintContent(PaintContent paintContent) {
    m_paintContent = std::move(paintContent);
    update();
}

void RingCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF cell = QRectF(rect());
    // The callback must not be empty, as calling an empty std::function throws. It may leave the
    // pen and brush changed, so both are set anew below.
    m_paintContent(painter, cell);
    if (m_ringVisible) {
        QColor ring = palette().color(QPalette::WindowText);
        ring.setAlphaF(0.9f);
        painter.setPen(QPen(ring, m_ringWidth));
        painter.setBrush(Qt::NoBrush);
        const qreal r = m_ringDiameter / 2;
        painter.drawEllipse(cell.center(), r, r);
    }
    if (m_focusShown) {
        // Keyboard users see where they are without a ring that could pass for the selection.
        QColor focus = palette().color(QPalette::Highlight);
        focus.setAlphaF(0.6f);
        painter.setPen(QPen(focus, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the one-wide line inside the widget.
        painter.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

std::optional<int> arrowMove(int key, int current, int count, int columns) {
    if (count <= 0)
        return std::nullopt;
    int step = 0;
    switch (key) {
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Up:
        // At least one, so that a single row given with 0 columns still moves.
        step = -std::max(1, columns);
        break;
    case Qt::Key_Down:
        step = std::max(1, columns);
        break;
    default:
        return std::nullopt;
    }
    // Without a selection, an arrow key picks the first cell, the one showFocus marks in that
    // case.
    if (current < 0)
        return 0;
    // Stops at the ends without wrapping: with 9 cells in 4 columns, Down from 7 gives 11, cut to
    // 8.
    return std::clamp(current + step, 0, count - 1);
}

void showFocus(const QList<RingCell*>& cells, int current, bool focused) {
    for (int index = 0; index < cells.size(); ++index)
        cells[index]->setFocusShown(focused && index == std::max(0, current));
}

} // namespace quorvel
