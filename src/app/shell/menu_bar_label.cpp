#include "app/shell/menu_bar_label.h"

#include "runtime/app_copy/profile_icon.h"
#include "ui/badge/symbol_image.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel {
namespace {

constexpr qreal glyphWidth = 20;
constexpr qreal glyphHeight = 14;
constexpr qreal gap = 3;
constexpr qreal labelHeight = 18;
constexpr qreal boltSide = 16;
constexpr qreal squareSide = 22;
constexpr qreal outlineWidth = 1.2;

const QColor ink(250, 250, 250);
const QColor outline(20, 20, 20, 235);

QImage canvas(const QSizeF& size, qreal ratio) {
    QImage image(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// The glyph in the colour, at the size, on its own layer (it clears part of itself).
QImage glyphImage(const QSizeF& size, const QColor& color, qreal ratio) {
    QImage glyph = canvas(size, ratio);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(size.width() / glyphWidth, size.height() / glyphHeight);
    drawMenuBarGlyph(painter);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, glyphWidth, glyphHeight), color);
    return glyph;
}

QFont countFont(qreal pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(int(pixelSize));
    font.setWeight(QFont::Bold);
    return font;
}

// Rings the light drawing with the dark outline: the drawing's shape, stamped around it, under it.
QImage outlined(const QImage& drawing) {
    QImage shape = drawing;
    {
        QPainter painter(&shape);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), drawing.deviceIndependentSize()), outline);
    }
    QImage result = canvas(drawing.deviceIndependentSize(), drawing.devicePixelRatio());
    QPainter painter(&result);
    for (int step = 0; step < 16; ++step) {
        const qreal angle = step * M_PI / 8;
        painter.drawImage(QPointF(outlineWidth * std::cos(angle), outlineWidth * std::sin(angle)), shape);
    }
    painter.drawImage(QPointF(0, 0), drawing);
    return result;
}

QImage wideDrawing(const QString& count, bool keepAwake, qreal ratio) {
    const QFont font = countFont(14);
    const QFontMetricsF metrics(font);
    qreal width = glyphWidth + 2 * outlineWidth;
    if (!count.isEmpty())
        width += gap + metrics.horizontalAdvance(count);
    if (keepAwake)
        width += gap + boltSide;
    QImage image = canvas(QSizeF(width, labelHeight), ratio);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    qreal x = outlineWidth;
    painter.drawImage(QPointF(x, (labelHeight - glyphHeight) / 2),
                      glyphImage(QSizeF(glyphWidth, glyphHeight), ink, ratio));
    x += glyphWidth;
    if (!count.isEmpty()) {
        x += gap;
        painter.setFont(font);
        painter.setPen(ink);
        const qreal baseline = (labelHeight - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
        painter.drawText(QPointF(x, baseline), count);
        x += metrics.horizontalAdvance(count);
    }
    if (keepAwake) {
        x += gap;
        painter.drawImage(QPointF(x, (labelHeight - boltSide) / 2),
                          symbolImage(QStringLiteral("bolt.fill"), boltSide, ink, ratio));
    }
    return image;
}

QImage squareDrawing(const QString& count, bool keepAwake, qreal ratio) {
    QImage image = canvas(QSizeF(squareSide, squareSide), ratio);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The glyph takes the slot's width; badge and bolt sit over its corners.
    const QSizeF glyph(squareSide - 2 * outlineWidth, (squareSide - 2 * outlineWidth) * glyphHeight / glyphWidth);
    painter.drawImage(QPointF(outlineWidth, (squareSide - glyph.height()) / 2), glyphImage(glyph, ink, ratio));
    if (keepAwake) {
        const qreal side = 11;
        painter.drawImage(QPointF(squareSide - side, 0), symbolImage(QStringLiteral("bolt.fill"), side, ink, ratio));
    }
    if (!count.isEmpty()) {
        const QFont font = countFont(10);
        const QFontMetricsF metrics(font);
        const qreal height = 12;
        const qreal width = std::max(height, metrics.horizontalAdvance(count) + 5);
        const QRectF badge(squareSide - width - outlineWidth / 2, squareSide - height - outlineWidth / 2, width,
                           height);
        QPainterPath pill;
        pill.addRoundedRect(badge, height / 2, height / 2);
        painter.fillPath(pill, outline);
        painter.setPen(QPen(ink, 1));
        painter.drawPath(pill);
        painter.setFont(font);
        painter.drawText(badge, Qt::AlignCenter, count);
    }
    return image;
}

} // namespace

QImage menuBarLabelImage(int runningCount, bool keepAwake, qreal devicePixelRatio, LabelSlot slot) {
    const QString count = runningCount > 0 ? QString::number(runningCount) : QString();
    return outlined(slot == LabelSlot::square ? squareDrawing(count, keepAwake, devicePixelRatio)
                                              : wideDrawing(count, keepAwake, devicePixelRatio));
}

QString menuBarToolTip(int runningCount, bool keepAwake) {
    const QString running =
        runningCount > 0 ? QStringLiteral("%1 running").arg(runningCount) : QStringLiteral("None running");
    return QStringLiteral("Quorvel\n") + running +
           (keepAwake ? QStringLiteral("\nKeep Awake: On") : QStringLiteral("\nKeep Awake: Off"));
}

} // namespace quorvel
