#pragma once

#include "ui/style/menu_bar_style.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QLabel;
class QWidget;

// The text styles and colours of the main window, its pages and sheets, relative to the application's font.
namespace quorvel::window_style {

using menu_bar_style::secondary;

inline QFont title(const QFont& base) {
    return menu_bar_style::scaled(base, 1.7, QFont::Bold);
}
inline QFont title2(const QFont& base) {
    return menu_bar_style::scaled(base, 1.35, QFont::Bold);
}
inline QFont title3(const QFont& base) {
    return menu_bar_style::scaled(base, 1.18);
}
inline QFont headline(const QFont& base) {
    return menu_bar_style::scaled(base, 1.0, QFont::DemiBold);
}
inline QFont medium(const QFont& base) {
    return menu_bar_style::scaled(base, 1.0, QFont::Medium);
}
inline QFont callout(const QFont& base) {
    return menu_bar_style::scaled(base, 0.94);
}
inline QFont caption(const QFont& base) {
    return menu_bar_style::scaled(base, 0.84);
}

// A label in the font, word-wrapped when asked, in the secondary colour when asked.
enum class Tone { primary, secondary };
QLabel* makeLabel(const QString& text, const QFont& font, Tone tone = Tone::primary, QWidget* parent = nullptr);

// Makes the label's text the secondary colour of its palette.
void setSecondary(QLabel* label);

} // namespace quorvel::window_style
