/*
 * Builds the labels, buttons, header row and status line that the setup panes share, and the
 * colours and fonts they are drawn with. The colour functions taking a widget read that widget's
 * current palette, and the label builders write the result back into the new label's own palette.
 * Labels start from plainLabel or ElidedLabel and then get a font from scaledFont, which starts
 * from the application font. StatusLine is built on symbolLabel and finds its text label by object
 * name, so the two must agree on that name. ElidedLabel keeps the full text apart from the
 * shortened text it displays, and shortens again at each resize.
 */
#include "windows/setup/pane_parts.h"

#include "ui/badge/symbol_image.h"
#include "ui/style/menu_bar_style.h"
#include "ui/style/menu_tool_button.h"
#include "platform/one_line.h"
#include "ui/style/plain_text.h"
#include "ui/style/text_colours.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel::setupui {

QColor warningColor() {
    return text_colours::warningOrange();
}

QColor warningText(const QWidget& widget) {
    return text_colours::warningText(widget.palette());
}

QColor warningTextColor() {
    return QColor(0x9a, 0x4f, 0x00);
}

QColor secondaryColor(const QWidget& widget) {
    return menu_bar_style::secondary(widget.palette());
}

// Starts from the application font at the time of the call, so a label made earlier keeps its old
// size if that font changes later.
QFont scaledFont(qreal factor, QFont::Weight weight, bool monospace) {
    QFont base = QApplication::font();
    if (monospace) {
        // The fixed font at the size of the app's font, so monospaced text lines up with the text beside it.
        const qreal size = base.pointSizeF();
        // This replaces the whole font, so the size has to be read before it and put back after
        // it. The factor is applied last and therefore counts from the app's size: at 10 points, a
        // factor of 0.8 asks for 8 points in either family.
        base = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        base.setPointSizeF(size);
    }
    return menu_bar_style::scaled(base, factor, weight);
}

namespace {

// Changes only the text role in a copy of the label's palette; the other roles stay as they were.
// The colour is worked out once, here, and is not recomputed when the palette changes later.
void makeSecondary(QLabel& label) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, secondaryColor(label));
    label.setPalette(palette);
}

} // namespace

QLabel* captionLabel(const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    label->setFont(scaledFont(0.85));
    label->setWordWrap(true);
    makeSecondary(*label);
    return label;
}

ElidedLabel* pathLabel(const QString& path, QWidget* parent) {
    auto* label = new ElidedLabel(path, parent);
    label->setFont(scaledFont(0.8, QFont::Normal, true));
    makeSecondary(*label);
    return label;
}

QWidget* symbolLabel(const QString& symbol, const QString& text, const QColor& color, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* icon = new QLabel(row);
    icon->setPixmap(symbolIcon(symbol, 12, color).pixmap(12, 12));
    // The icon label is made even without a symbol, but hidden; a box layout gives a hidden widget
    // neither room nor spacing, so the text then starts at the left edge.
    icon->setVisible(!symbol.isEmpty());
    QLabel* label = plainLabel(text, row);
    // StatusLine looks the label up by this name, so a change here must be made there too.
    label->setObjectName(QStringLiteral("text"));
    label->setFont(scaledFont(0.85));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // Top alignment keeps the symbol beside the first line when the text wraps onto several.
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

QPushButton* saveButton(QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("Save"), parent);
    button->setObjectName(QStringLiteral("save"));
    button->setShortcut(QKeySequence::Save);
    button->setDefault(true);
    QFont font = button->font();
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    return button;
}

QPushButton* revertButton(QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("Revert"), parent);
    button->setObjectName(QStringLiteral("revert"));
    return button;
}

QToolButton* menuButton(const QString& objectName, const QString& text, const QString& symbol, QWidget* parent) {
    auto* button = new MenuToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSymbol(*button, symbol, 14);
    // setMenu does not take ownership; the menu is deleted with the button because the button is
    // its parent.
    button->setMenu(new QMenu(button));
    return button;
}

QToolButton* symbolButton(const QString& objectName, const QString& symbol, const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(help);
    setSymbol(*button, symbol, 14);
    return button;
}

// The row comes back without a parent, so the caller has to install it in a layout or on a widget,
// which then owns the nested layouts too. The dot belongs to the parent from the start and is not
// hidden here; showing it only for unsaved changes is up to the caller.
EditorHeader editorHeader(QLabel* title, int dotDiameter, int sideMargin, QWidget* parent) {
    EditorHeader header{.row = new QHBoxLayout,
                        .titleBlock = new QVBoxLayout,
                        .titleLine = new QHBoxLayout,
                        .dot = new DirtyDot(dotDiameter, parent)};
    header.row->setContentsMargins(sideMargin, 10, sideMargin, 10);
    header.row->setSpacing(8);
    header.titleLine->setSpacing(6);
    header.titleLine->addWidget(title);
    header.titleLine->addWidget(header.dot);
    header.titleLine->addStretch(1);
    header.titleBlock->addLayout(header.titleLine);
    // The title block takes the spare width, which pushes whatever the pane adds to the row
    // afterwards to the right end.
    header.row->addLayout(header.titleBlock, 1);
    return header;
}

// Takes the first item until takeAt returns null. An item that is only a spacer has no widget, and
// deleting null does nothing. Widgets are deleted at once, not through deleteLater, so don't call
// this from a signal or event handler of a widget in the layout.
void clearLayout(QLayout& layout) {
    while (QLayoutItem* item = layout.takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

StatusLine::StatusLine(const QString& symbol, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(divider(this));
    QWidget* line = symbolLabel(symbol, QString(), secondaryColor(*this), this);
    line->setContentsMargins(8, 8, 8, 8);
    // The lookup must come before the renaming below, since it searches for the name symbolLabel
    // gave.
    m_label = line->findChild<QLabel*>(QStringLiteral("text"));
    m_label->setObjectName(QStringLiteral("statusMessage"));
    layout->addWidget(line);
    hide();
}

// Having a message, not its length, decides whether the line shows: an empty string still shows
// it, while nullopt clears the text and hides it.
void StatusLine::setMessage(const std::optional<QString>& message) {
    m_label->setText(message.value_or(QString()));
    setVisible(message.has_value());
}

DirtyDot::DirtyDot(int diameter, QWidget* parent) : QWidget(parent), m_diameter(diameter) {
    setToolTip(QStringLiteral("Unsaved changes"));
    // Works in the constructor because m_diameter is already initialised; a diameter of 8 fixes
    // the widget at 8 by 8, which the painted circle fills exactly.
    setFixedSize(sizeHint());
}

QSize DirtyDot::sizeHint() const {
    return QSize(m_diameter, m_diameter);
}

void DirtyDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(warningColor());
    painter.drawEllipse(QRectF(0, 0, m_diameter, m_diameter));
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    // A name or path as written: markup in it is text, and its line breaks show as spaces.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setFullText(text);
}

// Both forms are stored: m_text as given, for fullText(), and m_line without line breaks, for
// measuring and shortening. The size hint depends on m_line, so the layout is told of the change
// before the visible text is set.
void ElidedLabel::setFullText(const QString& text) {
    m_text = text;
    m_line = oneLine(text);
    setToolTip(plainToolTip(text));
    updateGeometry();
    elide();
}

QSize ElidedLabel::sizeHint() const {
    return QSize(fontMetrics().horizontalAdvance(m_line) + 2, QLabel::sizeHint().height());
}

// Lets a layout squeeze the label down to 40 pixels, where QLabel's own minimum would hold it at
// the width of its text.
QSize ElidedLabel::minimumSizeHint() const {
    return QSize(40, QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

// Shortens from m_line each time, never from the text on display, so widening the label brings
// characters back. Below 40 pixels, as before the first layout, it shortens for 40.
void ElidedLabel::elide() {
    setText(fontMetrics().elidedText(m_line, Qt::ElideMiddle, std::max(width(), 40)));
}

} // namespace quorvel::setupui
