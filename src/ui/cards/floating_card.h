#pragma once

#include <QColor>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

// A card that floats over the bottom of the main window: a rounded panel in the window's colour washed with the
// card's tint, outlined in the tint, with a soft shadow below. Cards add their rows to content().
class FloatingCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxCardWidth = 640;

    explicit FloatingCard(const QColor& tint, QWidget* parent = nullptr);

    QVBoxLayout* content() const { return m_content; }
    QColor tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF panelRect() const;

    QColor m_tint;
    QVBoxLayout* m_content;
};

} // namespace quorvel
