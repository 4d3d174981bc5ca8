#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

class QWidget;

namespace quorvel {

class CardMotionEffect;

// Brings a card of the main window's bottom stack in and out: it rises from the bottom edge of its place while
// fading in, and sinks and fades the same way when it leaves. A card keeps its place in the layout until it has
// left, so the stack around it stays put during the motion. A card whose window is off screen shows or hides at once.
class CardMotion final : public QObject {
    Q_OBJECT

public:
    static constexpr int durationMs = 250;

    // Shows or hides the card; cards call this in place of setVisible.
    static void setShown(QWidget& card, bool shown);
    // The card's motion; null for a card never passed to setShown.
    static CardMotion* of(const QWidget& card);

    // How far in the card is: 0 gone, 1 fully in.
    qreal progress() const { return m_progress; }
    bool isMoving() const { return m_animation.state() == QAbstractAnimation::Running; }
    // The running motion, so tests can step through it.
    QVariantAnimation& animation() { return m_animation; }

private:
    explicit CardMotion(QWidget& card);

    void moveTo(bool shown);
    void apply(qreal progress);
    void settle();

    QWidget& m_card;
    QVariantAnimation m_animation;
    QPointer<CardMotionEffect> m_effect;
    qreal m_progress;
    bool m_shown;
};

} // namespace quorvel
