/*
 * Paints the tray label in two stages: a light drawing on a transparent canvas, then a dark ring
 * stamped around its silhouette. The wide drawing lays its parts out from left to right, while the
 * square one asks squareLabelLayout where the bolt's disc and the count's pill go and paints them
 * over the glyph. Sizes are in points throughout; the canvas turns them into pixels through the
 * device pixel ratio.
 */
#include "app/shell/menu_bar_label.h"

#include "runtime/app_copy/profile_icon.h"
#include "ui/badge/symbol_image.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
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
    // Rounds up so that a fractional size loses no edge: a wide label with only the glyph is 22.4
    // points, which takes 23 pixels at ratio 1 and 45 at ratio 2.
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
    // The glyph is drawn in 20 x 14 coordinates whatever the target size, so the fill below uses
    // the same unscaled rectangle.
    painter.scale(size.width() / glyphWidth, size.height() / glyphHeight);
    drawMenuBarGlyph(painter);
    // SourceIn keeps the alpha already painted and replaces its colour, which tints the glyph and
    // leaves its cleared parts clear.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, glyphWidth, glyphHeight), color);
    return glyph;
}

QFont countFont(qreal pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The fraction is dropped, and Qt wants a pixel size above zero.
    font.setPixelSize(int(pixelSize));
    font.setWeight(QFont::Bold);
    return font;
}

// Rings the light drawing with the dark outline: the drawing's shape, stamped around it, under it.
QImage outlined(const QImage& drawing) {
    // Painting on this copy detaches it from the drawing, whose own colours are needed again at
    // the end.
    QImage shape = drawing;
    {
        // The inner scope ends this painter before the finished silhouette is used as a source.
        QPainter painter(&shape);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), drawing.deviceIndependentSize()), outline);
    }
    QImage result = canvas(drawing.deviceIndependentSize(), drawing.devicePixelRatio());
    QPainter painter(&result);
    // Sixteen stamps, 22.5 degrees apart, go once round a circle of radius 1.2 points; the drawing
    // then covers the middle and leaves only the ring dark.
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
    // Leaves room for the ring at both ends. With the bolt and no count the sum is 20 + 2.4 + 3 +
    // 16 = 41.4 points. These additions must match the steps of x below, or the last part is cut
    // off.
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
        // drawText takes the baseline, not the top, so the line of text is centred by its ascent
        // and descent and then moved down by the ascent.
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

// A dark shape with a light rim, so that what sits in it stands apart from the glyph and from the panel.
void fillBacking(QPainter& painter, const QPainterPath& shape) {
    // The painter keeps the ink pen set here, and the count's digits are later drawn with it. With
    // no brush set, drawPath strokes the rim only.
    painter.fillPath(shape, outline);
    painter.setPen(QPen(ink, 1));
    painter.drawPath(shape);
}

// A bolt drawn for the disc's few pixels: a plain zigzag of strokes two pixels thick at the tray's size, standing
// most of the disc's height, where the symbol font's bolt shrinks to a blot.
QPainterPath boltIn(const QRectF& disc) {
    // On a grid of 10 x 16, the top stroke, its step to the right and the long stroke down to the tip.
    static const QPolygonF zigzag{{6, 0}, {10, 0}, {7, 6}, {10, 6}, {3, 16}, {5, 9}, {1, 9}};
    QPainterPath bolt;
    bolt.addPolygon(zigzag);
    bolt.closeSubpath();
    const QRectF shape = bolt.boundingRect();
    // The bolt takes 80% of the disc's height: for an 11-point disc that is 8.8 points, a scale of
    // 0.55 on the 16-unit grid.
    const qreal scale = disc.height() * 0.8 / shape.height();
    QTransform fit;
    // Qt applies the last call to the points first: the bolt's centre moves to the origin, is
    // scaled there, and then lands on the disc's centre.
    fit.translate(disc.center().x(), disc.center().y());
    fit.scale(scale, scale);
    fit.translate(-shape.center().x(), -shape.center().y());
    return fit.map(bolt);
}

QImage squareDrawing(int runningCount, bool keepAwake, qreal ratio) {
    QImage image = canvas(QSizeF(squareSide, squareSide), ratio);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Fills the slot's width less the ring on both sides and keeps the 20:14 proportion, giving
    // 19.6 x 13.72 points.
    const QSizeF glyph(squareSide - 2 * outlineWidth, (squareSide - 2 * outlineWidth) * glyphHeight / glyphWidth);
    painter.drawImage(QPointF(outlineWidth, (squareSide - glyph.height()) / 2), glyphImage(glyph, ink, ratio));
    const SquareLabelLayout layout = squareLabelLayout(runningCount, keepAwake);
    // An empty rectangle in the layout means that the part is not shown.
    if (!layout.boltDisc.isEmpty()) {
        QPainterPath disc;
        disc.addEllipse(layout.boltDisc);
        fillBacking(painter, disc);
        painter.fillPath(boltIn(layout.boltDisc), ink);
    }
    if (!layout.countPill.isEmpty()) {
        QPainterPath pill;
        pill.addRoundedRect(layout.countPill, layout.countPill.height() / 2, layout.countPill.height() / 2);
        fillBacking(painter, pill);
        painter.setFont(countFont(layout.countPixelSize));
        painter.drawText(layout.countPill, Qt::AlignCenter, QString::number(runningCount));
    }
    return image;
}

} // namespace

SquareLabelLayout squareLabelLayout(int runningCount, bool keepAwake) {
    // Inside the slot by the rim's half width, so no rim is cut at the slot's edge.
    constexpr qreal inset = 0.5;
    // The disc spans 0.5 to 11.5 from the top and the pill 11.5 to 21.5, so the two meet without
    // covering each other.
    constexpr qreal pillHeight = 10;
    constexpr qreal discSide = 11;
    constexpr qreal padding = 3;
    SquareLabelLayout layout;
    if (keepAwake)
        layout.boltDisc = QRectF(squareSide - discSide - inset, inset, discSide, discSide);
    if (runningCount <= 0)
        return layout;
    const QString count = QString::number(runningCount);
    const qreal widest = squareSide - 2 * inset;
    // Tries 9, 8, 7 and 6 pixels in turn and stops at the first size whose digits and padding fit
    // in 21 points; 6 is the floor.
    layout.countPixelSize = 9;
    while (layout.countPixelSize > 6 &&
           QFontMetricsF(countFont(layout.countPixelSize)).horizontalAdvance(count) + padding > widest)
        --layout.countPixelSize;
    // A narrow count still gets a pill as wide as it is high, which the rounded ends turn into a
    // circle: digits 5 points wide need 8, are raised to 10, and put the left edge at 11.5.
    const qreal width = std::clamp(QFontMetricsF(countFont(layout.countPixelSize)).horizontalAdvance(count) + padding,
                                   pillHeight, widest);
    layout.countPill = QRectF(squareSide - width - inset, squareSide - pillHeight - inset, width, pillHeight);
    return layout;
}

QImage menuBarLabelImage(int runningCount, bool keepAwake, qreal devicePixelRatio, LabelSlot slot) {
    if (slot == LabelSlot::square)
        return outlined(squareDrawing(runningCount, keepAwake, devicePixelRatio));
    // The wide drawing takes an empty string as no count, so zero and negative counts leave out
    // both the digits and their gap.
    const QString count = runningCount > 0 ? QString::number(runningCount) : QString();
    return outlined(wideDrawing(count, keepAwake, devicePixelRatio));
}

QString menuBarToolTip(int runningCount, bool keepAwake) {
    const QString running =
        runningCount > 0 ? QStringLiteral("%1 running").arg(runningCount) : QStringLiteral("None running");
    return QStringLiteral("Quorvel\n") + running +
           (keepAwake ? QStringLiteral("\nKeep Awake: On") : QStringLiteral("\nKeep Awake: Off"));
}

} // namespace quorvel
