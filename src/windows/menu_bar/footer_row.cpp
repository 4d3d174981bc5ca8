/*
 * Paints a clickable row by hand: an icon centred in a fixed frame, a title beside it, and a
 * rounded fill behind both under the pointer or with keyboard focus. Tint and hover changes only
 * store a value and ask for a repaint; the look is worked out in paintEvent. sizeHint and
 * paintEvent use the same insets, so a change to one needs the other to follow.
 */
#include "windows/menu_bar/footer_row.h"

#include "ui/badge/symbol_image.h"
#include "ui/style/menu_bar_style.h"
#include "ui/style/rounded_card.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {
namespace {

constexpr int outerInset = 6;
constexpr int innerInsetX = 10;
constexpr int innerInsetY = 6;
constexpr int iconFrame = 18;
constexpr int spacing = 10;
constexpr qreal cornerRadius = 6;

} // namespace

FooterRow::FooterRow(const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol) {
    setText(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Focus comes by Tab and not by click, so the fill drawn for hasFocus() does not stay on a row
    // that was just clicked.
    setFocusPolicy(Qt::TabFocus);
}

void FooterRow::setTint(std::optional<QColor> tint) {
    m_tint = tint;
    update();
}

QSize FooterRow::sizeHint() const {
    const QFontMetrics metrics(font());
    // With a font 16 high this gives max(18, 16) + 2 * 6 = 30; a font taller than the icon frame
    // makes the row grow.
    const int height = std::max(iconFrame, metrics.height()) + 2 * innerInsetY;
    const int width = 2 * outerInset + 2 * innerInsetX + iconFrame + spacing + metrics.horizontalAdvance(text());
    return {width, height};
}

void FooterRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF padded = QRectF(rect()).adjusted(outerInset, 0, -outerInset, 0);
    if (m_hover || hasFocus()) {
        fillRoundedRect(painter, padded, cornerRadius, menu_bar_style::hoverFill(palette()));
    }
    const QRectF content = padded.adjusted(innerInsetX, innerInsetY, -innerInsetX, -innerInsetY);
    const QColor iconColor = m_tint.value_or(menu_bar_style::secondary(palette()));
    const qreal ratio = devicePixelRatioF();
    const QImage icon = symbolImage(m_symbol, 15, iconColor, ratio);
    // Centring needs logical units: at a ratio of 2, an image 30 pixels wide counts as 15 here.
    const QSizeF iconSize = icon.deviceIndependentSize();
    painter.drawImage(
        QPointF(content.left() + (iconFrame - iconSize.width()) / 2, content.center().y() - iconSize.height() / 2),
        icon);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QRectF title = content.adjusted(iconFrame + spacing, 0, 0, 0);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, text());
}

void FooterRow::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FooterRow::leaveEvent(QEvent* event) {
    clearHover();
    QAbstractButton::leaveEvent(event);
}

void FooterRow::clearHover() {
    m_hover = false;
    update();
}

} // namespace quorvel
