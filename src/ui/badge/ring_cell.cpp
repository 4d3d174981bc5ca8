#include "ui/badge/ring_cell.h"

#include <QPainter>

#include <cmath>

namespace quorvel {

RingCell::RingCell(qreal ringDiameter, qreal ringWidth, PaintContent paintContent, QWidget* parent)
    : QAbstractButton(parent), m_ringDiameter(ringDiameter), m_ringWidth(ringWidth),
      m_paintContent(std::move(paintContent)) {
    const int side = int(std::ceil(ringDiameter + ringWidth));
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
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
    m_paintContent(painter, cell);
    if (m_ringVisible) {
        QColor ring = palette().color(QPalette::WindowText);
        ring.setAlphaF(0.9f);
        painter.setPen(QPen(ring, m_ringWidth));
        painter.setBrush(Qt::NoBrush);
        const qreal r = m_ringDiameter / 2;
        painter.drawEllipse(cell.center(), r, r);
    }
    if (hasFocus()) {
        // Keyboard users see where they are without a ring that could pass for the selection.
        QColor focus = palette().color(QPalette::Highlight);
        focus.setAlphaF(0.6f);
        painter.setPen(QPen(focus, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

} // namespace quorvel
