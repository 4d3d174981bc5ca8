/*
 * Lays out and paints a label's text itself with QTextLayout instead of leaving it to QLabel.
 * Measuring, painting and the tooltip all go through shownText, which cuts the text to the allowed
 * lines, and the first two then lay that result out with layOut. Height and drawing therefore
 * agree as long as both use the same width.
 */
#include "ui/style/wrapping_label.h"

#include "ui/style/plain_text.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace quorvel {

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask heightForWidth only when the policy says so.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingLabel::setMaximumLineCount(int count) {
    m_maxLines = count;
    updateGeometry();
    update();
}

qreal WrappingLabel::layOut(QTextLayout& layout, const QString& text, qreal width) const {
    layout.setText(text);
    layout.setFont(font());
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it must be set before the line's
        // height is read or the next line is created.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

QString WrappingLabel::shownText(qreal width) const {
    const QString whole = text();
    if (m_maxLines <= 0)
        return whole;
    QTextLayout layout;
    layOut(layout, whole, width);
    if (layout.lineCount() <= m_maxLines)
        return whole;
    const int last = layout.lineAt(m_maxLines - 1).textStart();
    return whole.left(last) + QFontMetricsF(font()).elidedText(whole.mid(last), Qt::ElideRight, width);
}

int WrappingLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    QTextLayout layout;
    // At least 1, so that a label narrower than its margins still lays out in a positive width.
    const qreal textWidth = std::max(1, width - margins.left() - margins.right() - 2 * margin());
    return int(std::ceil(layOut(layout, shownText(textWidth), textWidth))) + margins.top() + margins.bottom() +
           2 * margin();
}

// As wide as the text on one line, up to what a line of reading takes; it gives way to any narrower width.
QSize WrappingLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    const int natural = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    // The cap of 60 average characters leaves out the margins: at 7 pixels a character, a text 900
    // wide asks for 420 plus margins.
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
    const qreal height = layOut(layout, shownText(area.width()), area.width());
    // Centred in a taller rectangle, as a label centres its text.
    const qreal top = area.top() + std::max<qreal>(0, (area.height() - height) / 2);
    // QLabel's own painting is bypassed, so the palette's text colour has to be set here.
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(area.left(), top));
}

void WrappingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (m_maxLines <= 0)
        return;
    const qreal width = contentsRect().width() - 2 * margin();
    // With a limit set, this replaces a tooltip set elsewhere, and clears it once the whole text
    // fits.
    setToolTip(shownText(width) == text() ? QString() : plainToolTip(text()));
}

} // namespace quorvel
