#pragma once

#include <QAbstractButton>

#include <QList>

#include <functional>
#include <optional>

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
    // The picker the cell belongs to has the keyboard, and the cell is where its arrows start.
    void setFocusShown(bool shown);
    void setPaintContent(PaintContent paintContent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_ringDiameter;
    qreal m_ringWidth;
    PaintContent m_paintContent;
    bool m_ringVisible = false;
    bool m_focusShown = false;
};

// A picker of ring cells is one stop of the tab chain: the cells take no focus of their own, and the arrow keys move
// the selection from cell to cell, across a row and, with columns, up and down. Gives the index the key moves the
// current one to, or none for a key that is no such move; the index stays within the cells.
std::optional<int> arrowMove(int key, int current, int count, int columns);

// Shows the keyboard's place on the current cell while the picker has the focus.
void showFocus(const QList<RingCell*>& cells, int current, bool focused);

} // namespace quorvel
