#include "ui/style/prominent_button.h"

#include <QPushButton>

#include <cmath>

namespace quorvel {
namespace {

constexpr qreal readableContrast = 4.5;

qreal channel(qreal value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

qreal luminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

qreal contrastRatio(const QColor& a, const QColor& b) {
    const qreal first = luminance(a) + 0.05;
    const qreal second = luminance(b) + 0.05;
    return std::max(first, second) / std::min(first, second);
}

QColor prominentFill(const QColor& tint) {
    // Darker in small steps of lightness, so the hue stays the tint's.
    QColor fill = tint.toHsl();
    while (contrastRatio(fill, Qt::white) < readableContrast && fill.lightnessF() > 0)
        fill.setHslF(fill.hslHueF(), fill.hslSaturationF(), std::max(0.0f, fill.lightnessF() - 0.01f));
    return fill.toRgb();
}

void setProminent(QPushButton& button, const QColor& tint) {
    // A flat fill: the platform style lightens a button's colour into a gradient, which would undo the contrast.
    const QColor fill = prominentFill(tint);
    button.setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; border: 1px solid %2; border-radius: 6px;"
                       " padding: 4px 12px; }"
                       "QPushButton:hover { background-color: %3; }"
                       "QPushButton:pressed { background-color: %2; }"
                       "QPushButton:disabled { color: rgba(255, 255, 255, 170); }")
            .arg(fill.name(), fill.darker(125).name(), fill.darker(110).name()));
    // Symbols are drawn in the button's text colour.
    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, Qt::white);
    button.setPalette(palette);
}

} // namespace quorvel
