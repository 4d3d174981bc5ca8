#pragma once

#include "ui/badge/symbol_image.h"
#include "ui/style/divider.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QVBoxLayout;
class QLayout;
class QToolButton;
class QFrame;
class QPushButton;

// The small pieces every setup pane is drawn with, so the panes look alike.
namespace quorvel::setupui {

// The orange of unsaved-change dots and warning symbols.
QColor warningColor();
// Warning text in the widget's window, readable on its window and base colours (at least 4.5:1).
QColor warningText(const QWidget& widget);
// The warning colour for small text on light backgrounds, dark enough to read (at least 4.5:1 on white and on a
// light selection).
QColor warningTextColor();
// The muted text colour of captions and hints.
QColor secondaryColor(const QWidget& widget);

// The app font scaled by the factor (captions 0.85, headlines 1.15, ...), optionally bold or monospaced.
QFont scaledFont(qreal factor, QFont::Weight weight = QFont::Normal, bool monospace = false);

// A one-line caption in the secondary colour.
QLabel* captionLabel(const QString& text, QWidget* parent = nullptr);
// A thin horizontal line between two parts of a pane.
using quorvel::divider;
// The symbol followed by the text, both in the colour; the text wraps.
QWidget* symbolLabel(const QString& symbol, const QString& text, const QColor& color, QWidget* parent = nullptr);
// The "Save" button: the emphasised one, Ctrl+S while it is enabled.
QPushButton* saveButton(QWidget* parent = nullptr);
// The "Revert" button beside it, back to the text or server last loaded or saved.
QPushButton* revertButton(QWidget* parent = nullptr);
using quorvel::setSymbol;
// A button at its natural size that opens its own (empty) menu, labelled with the text and the symbol.
QToolButton* menuButton(const QString& objectName, const QString& text, const QString& symbol,
                        QWidget* parent = nullptr);
// A button that shows only the symbol, with the help text.
QToolButton* symbolButton(const QString& objectName, const QString& symbol, const QString& help,
                          QWidget* parent = nullptr);
// Removes every item of the layout and deletes its widgets.
void clearLayout(QLayout& layout);

// The status line at the bottom of a pane: a divider and one caption, shown only while there is a message.
class StatusLine final : public QWidget {
    Q_OBJECT

public:
    // symbol: shown before the message; empty for none.
    explicit StatusLine(const QString& symbol = QString(), QWidget* parent = nullptr);
    void setMessage(const std::optional<QString>& message);

private:
    QLabel* m_label;
};

// The round orange dot beside the title of an editor with unsaved changes.
class DirtyDot final : public QWidget {
    Q_OBJECT

public:
    explicit DirtyDot(int diameter, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter;
};

// The header row of an editor: the title with the unsaved-changes dot after it, and below the title line whatever
// the pane adds to the title block; the pane adds its actions at the right end of the row.
struct EditorHeader {
    QHBoxLayout* row;
    QVBoxLayout* titleBlock;
    // The title, the dot and a stretch: insert captions before the stretch.
    QHBoxLayout* titleLine;
    DirtyDot* dot;
};
EditorHeader editorHeader(QLabel* title, int dotDiameter, int sideMargin, QWidget* parent);

// A label that shows its text on one line, elided in the middle when it is narrower than the text; the tooltip has
// it whole.
class ElidedLabel final : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
    void setFullText(const QString& text);
    QString fullText() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    QString m_text;
    QString m_line;
};

// A path on one line, elided in the middle, in the small monospaced font.
ElidedLabel* pathLabel(const QString& path, QWidget* parent = nullptr);

} // namespace quorvel::setupui
