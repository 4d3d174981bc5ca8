/*
 * Makes a plain horizontal frame line and fades it through its own palette.
 */
#include "ui/style/divider.h"

#include <QFrame>
#include <QPalette>

namespace quorvel {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    // A plain frame line is drawn in the WindowText colour, so lowering that role's alpha fades
    // the line.
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.15f);
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
    return line;
}

} // namespace quorvel
