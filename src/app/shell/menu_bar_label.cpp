#include "app/shell/menu_bar_label.h"

#include "runtime/app_copy/profile_icon.h"
#include "ui/badge/symbol_image.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel {
namespace {

constexpr qreal glyphWidth = 20;
constexpr qreal glyphHeight = 14;
constexpr qreal gap = 3;
constexpr qreal labelHeight = 18;
constexpr qreal boltSide = 16;

} // namespace

QImage menuBarLabelImage(int runningCount, bool keepAwake, const QColor& tint, qreal devicePixelRatio) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QString count = runningCount > 0 ? QString::number(runningCount) : QString();

    qreal width = glyphWidth;
    if (!count.isEmpty())
        width += gap + metrics.horizontalAdvance(count);
    if (keepAwake)
        width += gap + boltSide;

    QImage image(int(std::ceil(width * devicePixelRatio)), int(std::ceil(labelHeight * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);

    // The glyph is drawn in black on its own layer (it clears part of itself), then tinted.
    QImage glyph(int(std::ceil(glyphWidth * devicePixelRatio)), int(std::ceil(glyphHeight * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    glyph.setDevicePixelRatio(devicePixelRatio);
    glyph.fill(Qt::transparent);
    {
        QPainter painter(&glyph);
        drawMenuBarGlyph(painter);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(0, 0, glyphWidth, glyphHeight), tint);
    }

    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.drawImage(QPointF(0, (labelHeight - glyphHeight) / 2), glyph);
    qreal x = glyphWidth;
    if (!count.isEmpty()) {
        x += gap;
        painter.setFont(font);
        painter.setPen(tint);
        const qreal baseline = (labelHeight - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
        painter.drawText(QPointF(x, baseline), count);
        x += metrics.horizontalAdvance(count);
    }
    if (keepAwake) {
        x += gap;
        painter.drawImage(QPointF(x, (labelHeight - boltSide) / 2),
                          symbolImage(QStringLiteral("bolt.fill"), boltSide, tint, devicePixelRatio));
    }
    return image;
}

} // namespace quorvel
