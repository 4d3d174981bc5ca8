/*
 * Renders widgets into images, saves them and measures the colours drawn. The contrast functions
 * share one method: count the colours in an area, take the commonest as the fill and find the
 * colour that contrasts most with it. The gap measure uses the same contrast formula to tell ink
 * from fill, column by column.
 */
#include "review.h"

#include "layout_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel::testsupport {

void saveForReview(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(QUORVEL_REVIEW_DIR));
    EXPECT_TRUE(image.save(QStringLiteral(QUORVEL_REVIEW_DIR "/") + name, "PNG")) << name.toStdString();
}

QImage grabForReview(QWidget& widget, const QString& name) {
    // Shown at the size it was given, as the app gives it; a window never sized takes its own on showing.
    widget.show();
    expectNothingClipped(widget);
    // An opaque window background, as the desktop would give it.
    QImage sharp(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    // With this ratio the widget still paints in its own coordinates, so one of 100 by 40 fills
    // 200 by 80 pixels.
    sharp.setDevicePixelRatio(2);
    sharp.fill(widget.palette().color(QPalette::Window));
    // The flags leave out DrawWindowBackground, so the fill made above stays as the background.
    widget.render(&sharp, QPoint(), QRegion(), QWidget::DrawChildren);
    saveForReview(sharp, name);
    // Rendered again instead of scaled down, so a pixel's position equals the widget's coordinate
    // and no colours are mixed by scaling.
    QImage plain(widget.size(), QImage::Format_ARGB32_Premultiplied);
    plain.fill(widget.palette().color(QPalette::Window));
    widget.render(&plain, QPoint(), QRegion(), QWidget::DrawChildren);
    return plain;
}

// Opacity 0 gives the lower colour and 1 the upper; white over black at 0.25 gives a quarter of
// full in each channel. The result is opaque.
QColor blend(const QColor& under, const QColor& over, qreal opacity) {
    return QColor::fromRgbF(under.redF() * (1 - opacity) + over.redF() * opacity,
                            under.greenF() * (1 - opacity) + over.greenF() * opacity,
                            under.blueF() * (1 - opacity) + over.blueF() * opacity);
}

bool near(QRgb pixel, const QColor& expected, int tolerance) {
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance &&
           std::abs(qAlpha(pixel) - expected.alpha()) <= tolerance;
}

namespace {

// Relative luminance of an sRGB colour, from 0 for black to 1 for white. Each channel is made
// linear before weighting, as the weights hold for linear light only.
qreal luminance(QRgb pixel) {
    const auto channel = [](int value) {
        const qreal c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

// The order of the colours does not matter. The added 0.05 keeps the divisor above zero: white on
// black gives 1.05 / 0.05 = 21.
qreal contrast(QRgb a, QRgb b) {
    const qreal first = luminance(a) + 0.05;
    const qreal second = luminance(b) + 0.05;
    return std::max(first, second) / std::min(first, second);
}

} // namespace

namespace {

// The contrast of the colour furthest from the commonest one in the area of the image, from 1 to 21.
qreal areaContrast(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb fill = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            fill = it.key();
        }
    }
    // An empty area has no colours to compare and so gives 1, the lowest contrast.
    qreal best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(it.key(), fill));
    return best;
}

} // namespace

qreal drawnTextContrast(QWidget& window, QWidget& text) {
    return drawnTextContrast(window, QRect(text.mapTo(&window, QPoint(0, 0)), text.size()));
}

qreal drawnTextContrast(QWidget& window, const QRect& area) {
    // Lets pending layout and posted events take effect before the window is drawn.
    QCoreApplication::processEvents();
    // At two pixels per point, as a sharp screen shows it: the strokes of small text then reach their colour.
    QImage image(window.size() * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(window.palette().color(QPalette::Window));
    window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The area is in points and the image in pixels: a 30 by 10 area at (10, 20) becomes 60 by 20
    // at (20, 40). Clipping keeps the pixel reads inside the image.
    return areaContrast(image, QRect(area.topLeft() * 2, area.size() * 2).intersected(image.rect()));
}

qreal textContrast(QWidget& button) {
    const QImage image = button.grab().toImage();
    // The middle, clear of the outline and rounded corners.
    return areaContrast(image, image.rect().adjusted(6, image.height() / 4, -6, -image.height() / 4));
}

int iconTextGap(QWidget& button) {
    const QImage image = button.grab().toImage();
    const QRect middle = image.rect().adjusted(4, image.height() / 4, -4, -image.height() / 4);
    // This one pixel stands for the fill, so neither icon nor text may reach the top left of the
    // middle.
    const QRgb fill = image.pixel(middle.left() + 1, middle.top());
    const auto inked = [&](int x) {
        for (int y = middle.top(); y <= middle.bottom(); ++y) {
            // Pixels at or below this contrast, such as faint smoothed edges, count as clear.
            if (contrast(image.pixel(x, y), fill) > 1.6)
                return true;
        }
        return false;
    };
    // Three scans: to the first ink, past it, then across the clear columns. With ink in columns
    // 10 to 25 and again from 32, the gap is 6. Without a second run it reaches to the right edge
    // of the middle; without ink it is 0.
    int x = middle.left();
    while (x <= middle.right() && !inked(x))
        ++x;
    while (x <= middle.right() && inked(x))
        ++x;
    const int gapStart = x;
    while (x <= middle.right() && !inked(x))
        ++x;
    return x - gapStart;
}

} // namespace quorvel::testsupport
