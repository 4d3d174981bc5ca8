#pragma once

#include <QColor>

class QPushButton;

namespace quorvel {

// How far apart two colours are to the eye, from 1 (the same lightness) to 21 (black on white).
qreal contrastRatio(const QColor& a, const QColor& b);

// The fill of a prominent button of the tint: the tint itself, or darkened until white text on it reads (4.5:1).
QColor prominentFill(const QColor& tint);

// Draws the button in the prominent style: white text and symbol on a flat fill of the tint made readable.
void setProminent(QPushButton& button, const QColor& tint);

} // namespace quorvel
