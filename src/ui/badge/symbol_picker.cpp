/*
 * Builds one child cell per entry of Profile::symbols() and keeps m_cells in that list's order, so
 * an index into one is an index into the other. Clicks and arrow keys both go through
 * setSelection, which repaints and then emits; colour, initial and focus changes repaint without a
 * signal. Layout follows from the width: columnsAt turns it into a column count that the height,
 * the cell positions and the key moves share.
 */
#include "ui/badge/symbol_picker.h"

#include "ui/badge/profile_badge.h"
#include "ui/badge/ring_cell.h"

#include <algorithm>
#include <QKeyEvent>
#include <QPainter>

namespace quorvel {
namespace {

constexpr qreal badgeSize = 30;
constexpr qreal paddedCell = 34;
constexpr qreal ringWidth = 2;
constexpr int rowSpacing = 6;

} // namespace

SymbolPicker::SymbolPicker(const QString& selection, ProfileColor color, const QString& initial, GridColumns cols,
                           QWidget* parent)
    : QWidget(parent), m_selection(selection), m_color(color), m_initial(initial), m_columns(cols) {
    setObjectName(QStringLiteral("symbolPicker"));
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const QString& entry : Profile::symbols()) {
        auto* cell = new RingCell(paddedCell, ringWidth, {}, this);
        cell->setObjectName(QStringLiteral("symbolCell:") + entry);
        cell->setToolTip(entry.isEmpty() ? QStringLiteral("Initial letter") : entry);
        cell->setAccessibleName(cell->toolTip());
        // The entry is captured by copy, since the click comes long after the loop's reference is
        // gone.
        connect(cell, &RingCell::clicked, this, [this, entry] { setSelection(entry); });
        m_cells.append(cell);
    }
    // The cells are wider than their columns by the ring's overhang; the columns and rows keep their pitch.
    m_cellSide = m_cells.isEmpty() ? int(paddedCell) : m_cells.first()->width();
    repaintCells();
    placeCells();
}

QSize SymbolPicker::gridSize(int columns) const {
    const int count = int(m_cells.size());
    // The upper bound is held at 1 or more because std::clamp is undefined when it lies below the
    // lower one; an empty grid still counts one column.
    columns = std::clamp(columns, 1, std::max(1, std::min(count, m_columns.count)));
    // Rounds up, so a part-filled last row counts: 23 cells in 10 columns give (23 + 9) / 10 = 3
    // rows.
    const int rows = (count + columns - 1) / columns;
    const int pitch = m_columns.width + m_columns.spacing;
    const int rowPitch = int(paddedCell) + rowSpacing;
    // The last column and row take a full cell side and no trailing gap; without cells the height
    // is 0.
    return {(columns - 1) * pitch + m_cellSide, rows > 0 ? (rows - 1) * rowPitch + m_cellSide : 0};
}

int SymbolPicker::columnsAt(int width) const {
    const int pitch = m_columns.width + m_columns.spacing;
    // With the default pitch of 40 and a cell side of, say, 38, a width of 200 gives 162 / 40 + 1
    // = 5 columns, which take 4 * 40 + 38 = 198. The pitch must not be zero.
    return std::clamp((width - m_cellSide) / pitch + 1, 1, std::max(1, m_columns.count));
}

QSize SymbolPicker::sizeHint() const {
    return gridSize(m_columns.count);
}

QSize SymbolPicker::minimumSizeHint() const {
    // As narrow as half the columns; the height then follows the width it is given.
    return {gridSize(std::max(1, m_columns.count / 2)).width(), sizeHint().height()};
}

int SymbolPicker::heightForWidth(int width) const {
    return gridSize(columnsAt(width)).height();
}

void SymbolPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCells();
}

void SymbolPicker::placeCells() {
    const int columns = columnsAt(width() > 0 ? width() : sizeHint().width());
    const int pitch = m_columns.width + m_columns.spacing;
    const int rowPitch = int(paddedCell) + rowSpacing;
    // Fills row by row: with 5 columns, index 7 lands in column 2 of row 1, both counted from 0.
    for (int index = 0; index < m_cells.size(); ++index)
        m_cells[index]->move(index % columns * pitch, index / columns * rowPitch);
}

void SymbolPicker::setSelection(const QString& selection) {
    // Stops a listener that sets the same value back from causing a second signal.
    if (m_selection == selection)
        return;
    m_selection = selection;
    repaintCells();
    emit selectionChanged(m_selection);
}

void SymbolPicker::setColor(ProfileColor color) {
    m_color = color;
    repaintCells();
}

void SymbolPicker::setInitial(const QString& initial) {
    m_initial = initial;
    repaintCells();
}

RingCell* SymbolPicker::cell(const QString& symbol) const {
    return findChild<RingCell*>(QStringLiteral("symbolCell:") + symbol, Qt::FindDirectChildrenOnly);
}

void SymbolPicker::repaintCells() {
    const QStringList& entries = Profile::symbols();
    for (int index = 0; index < m_cells.size(); ++index) {
        RingCell* cell = m_cells[index];
        // The paint closure keeps its own copy of this look, so a new colour or initial shows only
        // after this loop has run again.
        const BadgeLook look{m_color, entries[index], m_initial, badgeSize, false, {}};
        cell->setPaintContent([look, cell](QPainter& painter, const QRectF& frame) {
            const QPointF origin = frame.center() - QPointF(look.size / 2, look.size / 2);
            paintProfileBadge(painter, origin, look, cell->palette());
        });
        cell->setRingVisible(entries[index] == m_selection);
    }
    // The index is -1 for a selection outside the list, and then no cell shows its ring either.
    showFocus(m_cells, int(entries.indexOf(m_selection)), hasFocus());
}

void SymbolPicker::keyPressEvent(QKeyEvent* event) {
    const QStringList& entries = Profile::symbols();
    // Uses the column count of the current width, as placeCells does, so the move is worked out on
    // the rows as shown.
    const std::optional<int> to =
        arrowMove(event->key(), int(entries.indexOf(m_selection)), int(m_cells.size()), columnsAt(width()));
    if (!to) {
        // The base class ignores the key, which lets it travel on to the parent widget.
        QWidget::keyPressEvent(event);
        return;
    }
    setSelection(entries[*to]);
}

void SymbolPicker::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus mark depends on hasFocus(), so it has to be worked out again here and when focus
    // leaves.
    repaintCells();
}

void SymbolPicker::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    repaintCells();
}

} // namespace quorvel
