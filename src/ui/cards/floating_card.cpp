/*
 * Lays out and paints a tinted panel inset in a larger translucent widget, with the shadow falling
 * into the inset. The constructor and panelRect use the same margins, so the content stays a fixed
 * padding inside the painted edge. The wash that paintEvent lays over the window colour is also
 * worked out by surface as a single colour, which keepTextsReadable takes as the background of the
 * labels.
 */
#include "ui/cards/floating_card.h"

#include "ui/style/rounded_card.h"
#include "ui/style/text_colours.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvel {
namespace {

constexpr int sideMargin = 16;
// Room above the panel for the shadow's upper rim.
constexpr int topMargin = 4;
constexpr int bottomMargin = 12;
constexpr int padding = 12;
constexpr qreal radius = 12;
constexpr int shadowRadius = 14;
constexpr int shadowOffset = 5;
constexpr float washOpacity = 0.14f;

} // namespace

FloatingCard::FloatingCard(const QColor& tint, QWidget* parent) : QWidget(parent), m_tint(tint) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The side margins come on top, so the painted panel itself reaches at most maxCardWidth: 640
    // + 2 * 16 = 672 for the widget.
    setMaximumWidth(maxCardWidth + 2 * sideMargin);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* outer = new QVBoxLayout(this);
    // The margins hold the gap to the window's edges, which also leaves the shadow room.
    outer->setContentsMargins(sideMargin + padding, topMargin + padding, sideMargin + padding, bottomMargin + padding);
    m_content = new QVBoxLayout;
    m_content->setSpacing(8);
    m_content->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_content);
}

QColor FloatingCard::surface() const {
    const QColor window = palette().color(QPalette::Window);
    // Blends one channel as painting at washOpacity does: 1.0 under and 0.5 over give 1.0 - 0.5 *
    // 0.14 = 0.93.
    const auto mix = [](float under, float over) { return under + (over - under) * washOpacity; };
    return QColor::fromRgbF(mix(window.redF(), m_tint.redF()), mix(window.greenF(), m_tint.greenF()),
                            mix(window.blueF(), m_tint.blueF()));
}

void FloatingCard::keepTextsReadable() {
    const QColor under = surface();
    for (QLabel* label : findChildren<QLabel*>()) {
        QPalette palette = label->palette();
        const QColor text = palette.color(QPalette::WindowText);
        const QColor readable = text_colours::readableOn(text, under);
        // A label that already reads well is not given a palette colour of its own.
        if (readable == text)
            continue;
        palette.setColor(QPalette::WindowText, readable);
        label->setPalette(palette);
    }
}

QRectF FloatingCard::panelRect() const {
    return QRectF(rect()).adjusted(sideMargin, topMargin, -sideMargin, -bottomMargin);
}

void FloatingCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();

    // The layers go from the bottom up: shadow, window colour, wash, outline. The wash is
    // translucent and needs the window colour beneath it to match surface().
    paintCardShadow(painter, panel, radius, shadowRadius, shadowOffset, 0.25);

    const QPainterPath shape = roundedRect(panel, radius);
    painter.fillPath(shape, palette().color(QPalette::Window));
    QColor wash = m_tint;
    wash.setAlphaF(washOpacity);
    painter.fillPath(shape, wash);
    QColor outline = m_tint;
    outline.setAlphaF(0.6f);
    painter.strokePath(shape, QPen(outline, 1.5));
}

} // namespace quorvel
