#include "ui/badge/symbol_picker.h"

#include "ui/badge/profile_badge.h"
#include "ui/badge/ring_cell.h"

#include <QGridLayout>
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
    : QWidget(parent), m_selection(selection), m_color(color), m_initial(initial) {
    setObjectName(QStringLiteral("symbolPicker"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QStringList& entries = Profile::symbols();
    for (int index = 0; index < entries.size(); ++index) {
        const QString entry = entries[index];
        auto* cell = new RingCell(paddedCell, ringWidth, {}, this);
        cell->setObjectName(QStringLiteral("symbolCell:") + entry);
        cell->setToolTip(entry.isEmpty() ? QStringLiteral("Initial letter") : entry);
        cell->setAccessibleName(cell->toolTip());
        connect(cell, &RingCell::clicked, this, [this, entry] { setSelection(entry); });
        grid->addWidget(cell, index / cols.count, index % cols.count);
        m_cells.append(cell);
    }
    // The cells are wider than their columns by the ring's overhang; the spacing makes up the difference so that
    // the columns and rows keep their pitch.
    const int cellSide = m_cells.isEmpty() ? int(paddedCell) : m_cells.first()->width();
    grid->setHorizontalSpacing(std::max(0, cols.width + cols.spacing - cellSide));
    grid->setVerticalSpacing(std::max(0, int(paddedCell) + rowSpacing - cellSide));
    repaintCells();
}

void SymbolPicker::setSelection(const QString& selection) {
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
        const BadgeLook look{m_color, entries[index], m_initial, badgeSize, false, {}};
        cell->setPaintContent([look, cell](QPainter& painter, const QRectF& frame) {
            const QPointF origin = frame.center() - QPointF(look.size / 2, look.size / 2);
            paintProfileBadge(painter, origin, look, cell->palette());
        });
        cell->setRingVisible(entries[index] == m_selection);
    }
}

} // namespace quorvel
