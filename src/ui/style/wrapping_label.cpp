#include "ui/style/wrapping_label.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace quorvel {

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

qreal WrappingLabel::layOut(QTextLayout& layout, qreal width) const {
    layout.setText(text());
    layout.setFont(font());
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

int WrappingLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    QTextLayout layout;
    const qreal textWidth = std::max(1, width - margins.left() - margins.right() - 2 * margin());
    return int(std::ceil(layOut(layout, textWidth))) + margins.top() + margins.bottom() + 2 * margin();
}

// As wide as the text on one line, up to what a line of reading takes; it gives way to any narrower width.
QSize WrappingLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    const int natural = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    const int width =
        std::min(natural, fontMetrics().averageCharWidth() * 60) + margins.left() + margins.right() + 2 * margin();
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    const int width = fontMetrics().averageCharWidth() * 4 + margins.left() + margins.right() + 2 * margin();
    return {width, fontMetrics().height() + margins.top() + margins.bottom() + 2 * margin()};
}

void WrappingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QTextLayout layout;
    const qreal height = layOut(layout, area.width());
    // Centred in a taller rectangle, as a label centres its text.
    const qreal top = area.top() + std::max<qreal>(0, (area.height() - height) / 2);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(area.left(), top));
}

} // namespace quorvel
