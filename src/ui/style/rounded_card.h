#pragma once

#include <QRectF>

class QColor;
class QPainter;
class QPainterPath;

// Rounded cards and their shadows, drawn the same way by every window.
namespace quorvel {

// The outline of the rectangle with corners of the radius.
QPainterPath roundedRect(const QRectF& rect, qreal radius);

// Fills the rectangle with rounded corners.
void fillRoundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill);

// A soft shadow under a rounded card, moved down by the offset: rings that spread outwards and fade, the darkest
// (opacity) where they all overlap.
void paintCardShadow(QPainter& painter, const QRectF& card, qreal radius, int spread, qreal offset, qreal opacity);

} // namespace quorvel
