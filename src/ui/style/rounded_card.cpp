/*
 * Builds rounded outlines and fills them, and stacks translucent ones of shrinking size into a
 * soft card shadow.
 */
#include "ui/style/rounded_card.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void fillRoundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill) {
    painter.fillPath(roundedRect(rect, radius), fill);
}

void paintCardShadow(QPainter& painter, const QRectF& card, qreal radius, int spread, qreal offset, qreal opacity) {
    for (int ring = spread; ring > 0; --ring) {
        // Inner rings are stronger: with a spread of 6, ring 6 gets 1/14 of the opacity and ring 1
        // gets 3/7. A spread of 0 draws nothing.
        const qreal strength = opacity * (1.0 - qreal(ring) / (spread + 1)) / (spread / 3.0);
        const qreal grow = ring / 2.0;
        fillRoundedRect(painter, card.translated(0, offset).adjusted(-grow, -grow, grow, grow), radius + grow,
                        QColor(0, 0, 0, int(255 * strength)));
    }
}

} // namespace quorvel
