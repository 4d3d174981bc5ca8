#pragma once

#include <QAbstractButton>

#include <functional>

namespace quorvel {

// One choice of a picker: its content, and a ring around it that shows whether it is the selection. The ring keeps
// its room when hidden, so a choice does not move when it is picked.
class RingCell final : public QAbstractButton {
    Q_OBJECT

public:
    // Paints the content centred in the cell's rect.
    using PaintContent = std::function<void(QPainter&, const QRectF& cell)>;

    // ringDiameter is the diameter of the ring's centre line; the cell is as large as the ring with its width.
    RingCell(qreal ringDiameter, qreal ringWidth, PaintContent paintContent, QWidget* parent = nullptr);

    bool ringVisible() const { return m_ringVisible; }
    void setRingVisible(bool visible);
    void setPaintContent(PaintContent paintContent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_ringDiameter;
    qreal m_ringWidth;
    PaintContent m_paintContent;
    bool m_ringVisible = false;
};

} // namespace quorvel
