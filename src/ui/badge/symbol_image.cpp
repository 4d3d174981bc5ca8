/*
 * Renders named symbols as images and icons in a given colour. symbolIcon calls symbolImage once
 * per pixel ratio, and setSymbol puts the resulting icon on a button.
 */
#include "ui/badge/symbol_image.h"

#include "platform/symbol_glyphs.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace quorvel {

QImage symbolImage(const QString& symbolName, qreal side, const QColor& color, qreal devicePixelRatio) {
    // Rounded up so the canvas is not too small, and at least 1 so the image is not null.
    const int pixels = std::max(1, int(std::ceil(side * devicePixelRatio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before painting starts, so the coordinates below are in points.
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    // Material glyphs are drawn at their em size; the canvas holds the em square.
    if (const std::optional<QPainterPath> outline = symbols::symbolOutline(symbolName, side / 1.2)) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(side / 2, side / 2);
        painter.fillPath(outline->translated(centre - outline->boundingRect().center()), color);
    }
    return image;
}

QIcon symbolIcon(const QString& symbolName, qreal side, const QColor& color) {
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(symbolImage(symbolName, side, color, ratio)));
    return icon;
}

void setSymbol(QAbstractButton& button, const QString& symbol, qreal side) {
    // The colour is read now, so a later palette change needs another call.
    button.setIcon(symbolIcon(symbol, side, button.palette().color(QPalette::ButtonText)));
}

} // namespace quorvel
