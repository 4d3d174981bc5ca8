#include "ui/cards/card_motion.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace quorvel {

// Draws the card lowered by the part of its height still to come in, at the opacity reached, clipped to its own
// rectangle so it seems to come up from below its place.
class CardMotionEffect final : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void setProgress(qreal progress) {
        m_progress = progress;
        update();
    }

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QRectF place(offset, pixmap.deviceIndependentSize());
        painter->save();
        painter->setClipRect(place, Qt::IntersectClip);
        painter->setOpacity(painter->opacity() * m_progress);
        painter->drawPixmap(place.topLeft() + QPointF(0, std::round((1 - m_progress) * place.height())), pixmap);
        painter->restore();
    }

private:
    qreal m_progress = 1;
};

CardMotion::CardMotion(QWidget& card)
    : QObject(&card), m_card(card), m_progress(card.isHidden() ? 0 : 1), m_shown(!card.isHidden()) {
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { apply(value.toReal()); });
    connect(&m_animation, &QVariantAnimation::finished, this, &CardMotion::settle);
}

CardMotion* CardMotion::of(const QWidget& card) {
    return card.findChild<CardMotion*>(QString(), Qt::FindDirectChildrenOnly);
}

void CardMotion::setShown(QWidget& card, bool shown) {
    CardMotion* motion = of(card);
    if (!motion)
        motion = new CardMotion(card);
    motion->moveTo(shown);
}

void CardMotion::moveTo(bool shown) {
    if (!m_card.window()->isVisible()) {
        m_animation.stop();
        m_shown = shown;
        apply(shown ? 1 : 0);
        settle();
        return;
    }
    if (shown == m_shown && (isMoving() || m_card.isHidden() != shown))
        return;
    m_shown = shown;
    m_animation.stop();
    if (shown && m_card.isHidden()) {
        m_progress = 0;
        m_card.show();
    }
    if (!m_effect) {
        m_effect = new CardMotionEffect;
        m_card.setGraphicsEffect(m_effect);
    }
    apply(m_progress);
    // A card turned back midway takes the time of the way it has come, so it moves at the same pace.
    const qreal target = shown ? 1 : 0;
    m_animation.setStartValue(m_progress);
    m_animation.setEndValue(target);
    m_animation.setDuration(std::max(1, int(std::round(durationMs * std::abs(target - m_progress)))));
    m_animation.start();
}

void CardMotion::apply(qreal progress) {
    m_progress = progress;
    if (m_effect)
        m_effect->setProgress(progress);
}

void CardMotion::settle() {
    m_progress = m_shown ? 1 : 0;
    // Drawing through the effect costs a pixmap a frame; a card at rest draws itself.
    m_card.setGraphicsEffect(nullptr);
    m_card.setVisible(m_shown);
}

} // namespace quorvel
