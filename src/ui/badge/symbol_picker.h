#pragma once

#include "profiles/profile.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace quorvel {

class RingCell;

// The grid's columns: at most that many of the width, each followed by the spacing.
struct GridColumns {
    int count = 10;
    int width = 34;
    int spacing = 6;
};

// A grid of badges in the profile colour, one per symbol a profile can take, the first showing the initial; a click
// picks that symbol ("" for the initial). The caller owns the selection: it sets it and hears of picks. A column too
// narrow for all the grid's columns gets fewer of them and more rows, rather than a grid that runs past its edge.
class SymbolPicker final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY selectionChanged)

public:
    SymbolPicker(const QString& selection, ProfileColor color, const QString& initial, GridColumns cols = {},
                 QWidget* parent = nullptr);

    QString selection() const { return m_selection; }
    void setSelection(const QString& selection);
    void setColor(ProfileColor color);
    void setInitial(const QString& initial);

    // The cell of the symbol (objectName "symbolCell:<symbol>"); null for a symbol not offered.
    RingCell* cell(const QString& symbol) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // How many columns the grid has at that width.
    int columnsAt(int width) const;

signals:
    void selectionChanged(const QString& selection);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void repaintCells();
    void placeCells();
    QSize gridSize(int columns) const;

    QString m_selection;
    ProfileColor m_color;
    QString m_initial;
    QList<RingCell*> m_cells;
    GridColumns m_columns;
    int m_cellSide = 0;
};

} // namespace quorvel
