#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

class QAbstractButton;

namespace quorvel {

// The symbol's glyph in the colour, centred on a square canvas of side points, at the pixel ratio; transparent
// where the symbol has no glyph.
QImage symbolImage(const QString& symbolName, qreal side, const QColor& color, qreal devicePixelRatio);

// An icon of the symbol for buttons and menus, at one and two pixels per point.
QIcon symbolIcon(const QString& symbolName, qreal side, const QColor& color);

// Gives the button the symbol as its icon, drawn in the button's text colour.
void setSymbol(QAbstractButton& button, const QString& symbol, qreal side = 16);

} // namespace quorvel
