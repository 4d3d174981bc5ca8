#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

// The text styles and colours the menu-bar window shares between its parts.
namespace quorvel::menu_bar_style {

// Text of lesser importance: the window text, faded.
inline QColor secondary(const QPalette& palette) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.55f);
    return color;
}

// Behind an entry under the pointer.
inline QColor hoverFill(const QPalette& palette) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.08f);
    return color;
}

inline QColor runningGreen() {
    return QColor(40, 167, 69);
}

// The running green as text on the window's background: darkened (or, on a dark background, lightened) until it
// reads at 4.5:1, the floor for small text.
QColor runningText(const QPalette& palette);

inline QColor keepAwakeYellow() {
    return QColor(230, 170, 0);
}

inline QFont scaled(QFont font, qreal factor, QFont::Weight weight = QFont::Normal) {
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

inline QFont headline(const QFont& base) {
    return scaled(base, 1.1, QFont::Bold);
}

inline QFont caption(const QFont& base) {
    return scaled(base, 0.88);
}

inline QFont caption2(const QFont& base) {
    return scaled(base, 0.82);
}

} // namespace quorvel::menu_bar_style
