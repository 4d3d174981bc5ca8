#include "ui/style/elided_label.h"

#include "ui/style/plain_text.h"

#include <QEvent>
#include <QFontMetricsF>

#include <cmath>

namespace quorvel {

ElidedLabel::ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), m_mode(mode) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void ElidedLabel::setFullText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    m_line = oneLine(text);
    updateGeometry();
    elide();
}

// Rounded up, as the label lays out its text: a width rounded down would leave a short text a fraction of a pixel
// too narrow for itself, and it would lose its last letters to "…" with room to spare.
int ElidedLabel::textWidth(const QString& text) const {
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text)));
}

int ElidedLabel::horizontalPadding() const {
    const QMargins margins = contentsMargins();
    return margins.left() + margins.right() + 2 * margin();
}

QSize ElidedLabel::sizeHint() const {
    return {textWidth(m_line) + horizontalPadding(), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {textWidth(QStringLiteral("…")) + horizontalPadding(), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        elide();
    }
}

void ElidedLabel::elide() {
    const int room = contentsRect().width() - 2 * margin();
    const bool fits = textWidth(m_line) <= room;
    const QString shown = fits ? m_line : QFontMetricsF(font()).elidedText(m_line, m_mode, room);
    if (shown != text())
        QLabel::setText(shown);
    setToolTip(fits && m_line == m_text ? QString() : plainToolTip(m_text));
}

} // namespace quorvel
