/*
 * Makes plain-text labels in a given font, optionally toned down through their own palette.
 */
#include "ui/style/window_style.h"

#include <QLabel>

namespace quorvel::window_style {

QLabel* makeLabel(const QString& text, const QFont& font, Tone tone, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    if (tone == Tone::secondary)
        setSecondary(label);
    return label;
}

void setSecondary(QLabel* label) {
    QPalette palette = label->palette();
    // Taken from the label's palette as it is now; a later palette change needs another call.
    palette.setColor(QPalette::WindowText, secondary(palette));
    label->setPalette(palette);
}

} // namespace quorvel::window_style
