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
    // The colour of the panel under the card's texts: the window's colour washed with the tint.
    QColor surface() const;
    // Makes the text of every label in the card readable on its surface, in its own hue: a secondary grey that
    // reads on the window may not on the tinted panel. Called once the card's labels are in place.
    void keepTextsReadable();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF panelRect() const;

    QColor m_tint;
    QVBoxLayout* m_content;
};

} // namespace quorvel
