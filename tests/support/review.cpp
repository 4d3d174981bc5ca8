#include "review.h"

#include "layout_check.h"

#include <QDir>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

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
    sharp.setDevicePixelRatio(2);
    sharp.fill(widget.palette().color(QPalette::Window));
    widget.render(&sharp, QPoint(), QRegion(), QWidget::DrawChildren);
    saveForReview(sharp, name);
    QImage plain(widget.size(), QImage::Format_ARGB32_Premultiplied);
    plain.fill(widget.palette().color(QPalette::Window));
    widget.render(&plain, QPoint(), QRegion(), QWidget::DrawChildren);
    return plain;
}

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

} // namespace quorvel::testsupport
