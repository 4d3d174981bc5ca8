/*
 * Supplies the building blocks the sections share: the framed layout, labelled rows, buttons with
 * drawn symbols, and updates that leave focus and cursor alone. A section's constructor calls
 * section() first and fills the layout it returns; its refresh() then uses the setters. The button
 * helpers depend on order, since a symbol is painted in the colours the button has at that moment,
 * and setProminent replaces the palette that setDestructive changes. There is no shared state:
 * everything is read from the widgets passed in.
 */
#include "windows/profile_page/sections/page_form.h"

#include "ui/badge/symbol_image.h"
#include "ui/style/prominent_button.h"
#include "ui/style/text_colours.h"
#include "ui/style/window_style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quorvel::page_form {
namespace {

constexpr int labelWidth = 110;
constexpr int symbolSide = 14;
constexpr int symbolTextGap = 4;

} // namespace

QColor warningOrange() {
    return QColor(230, 126, 0);
}

// Installs a layout on the owner, so it is called once for a widget that has none yet. The
// returned layout belongs to the box, and its parentWidget() is that box. An empty title or footer
// leaves out its label.
QVBoxLayout* section(QWidget& owner, const QString& title, const QString& footer) {
    auto* layout = new QVBoxLayout(&owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (!title.isEmpty()) {
        QLabel* heading =
            window_style::makeLabel(title, window_style::headline(owner.font()), window_style::Tone::primary, &owner);
        heading->setObjectName(QStringLiteral("sectionTitle"));
        layout->addWidget(heading);
    }
    auto* box = new QFrame(&owner);
    box->setObjectName(QStringLiteral("sectionBox"));
    box->setFrameShape(QFrame::StyledPanel);
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    // A widget that fills its own background paints it in the Window colour, so the box gets the
    // Base colour, that of text fields, under that role.
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    box->setPalette(palette);
    auto* content = new QVBoxLayout(box);
    content->setContentsMargins(12, 10, 12, 10);
    content->setSpacing(8);
    layout->addWidget(box);
    if (!footer.isEmpty()) {
        QLabel* note = caption(footer, &owner);
        note->setObjectName(QStringLiteral("sectionFooter"));
        layout->addWidget(note);
    }
    return content;
}

// The parent also provides the font, so it must not be null.
QLabel* caption(const QString& text, QWidget* parent) {
    QLabel* label =
        window_style::makeLabel(text, window_style::caption(parent->font()), window_style::Tone::secondary, parent);
    label->setWordWrap(true);
    return label;
}

QWidget* labelledRow(const QString& label, QWidget* content, QWidget* parent, bool labelAtTop) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(label, row);
    title->setFixedWidth(labelWidth);
    layout->addWidget(title, 0, labelAtTop ? Qt::AlignTop : Qt::AlignVCenter);
    // Reads the limits as they are now, so a fixed width has to be set before the call. A content
    // fixed at 280 has both limits at 280 and gets a spacer after it; a plain line edit, with
    // limits far apart, stretches over the rest of the row.
    const bool fixedWidth = content->minimumWidth() == content->maximumWidth();
    layout->addWidget(content, fixedWidth ? 0 : 1);
    if (fixedWidth)
        layout->addStretch(1);
    return row;
}

QPushButton* symbolButton(const QString& title, const QString& symbol, const QString& name, QWidget* parent,
                          bool prominent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    // Keeps Return from clicking the button when it stands in a dialog.
    button->setAutoDefault(false);
    button->setIconSize(QSize(symbolSide, symbolSide));
    // Comes before the symbol, which is painted in the text colour that this leaves in the
    // palette.
    setProminent(*button, prominent);
    if (!symbol.isEmpty())
        setButtonSymbol(*button, symbol);
    return button;
}

void setButtonSymbol(QAbstractButton& button, const QString& symbol) {
    // The style leaves only a hair between a button's icon and its text; the icon brings its own space after it.
    const bool withText = !button.text().isEmpty();
    // With a title the icon is 14 + 4 = 18 wide and 14 high, the last 4 being empty; without one
    // it is 14 by 14.
    const QSize size(symbolSide + (withText ? symbolTextGap : 0), symbolSide);
    // Drawn for the enabled and the disabled button alike, each in its text's colour, so the symbol follows the
    // button's state whenever that changes, before or after this.
    QIcon icon;
    for (const auto& [mode, group] :
         {std::pair{QIcon::Normal, QPalette::Active}, std::pair{QIcon::Disabled, QPalette::Disabled}}) {
        const QColor color = button.palette().color(group, QPalette::ButtonText);
        // One image for plain and one for double density screens: 18 by 14 becomes 36 by 28 pixels
        // at 2.0, while the painter goes on working in the 18 by 14 units.
        for (const qreal ratio : {1.0, 2.0}) {
            QImage padded(size * ratio, QImage::Format_ARGB32_Premultiplied);
            padded.setDevicePixelRatio(ratio);
            padded.fill(Qt::transparent);
            QPainter painter(&padded);
            painter.drawImage(QPointF(0, 0), symbolImage(symbol, symbolSide, color, ratio));
            painter.end();
            icon.addPixmap(QPixmap::fromImage(padded), mode);
        }
    }
    // Left at 14, the icon size would scale the wider image down and shrink the symbol with it.
    if (withText)
        button.setIconSize(size);
    button.setIcon(icon);
}

// Starts from the parent's palette, not the button's own, so that nothing of an earlier style is
// left. It also drops the red of setDestructive, which therefore has to come later.
void setProminent(QPushButton& button, bool prominent) {
    QPalette palette = button.parentWidget() ? button.parentWidget()->palette() : QPalette();
    if (prominent) {
        // Qualified, because the bare name would find this function, which hides the outer one.
        quorvel::setProminent(button, palette.color(QPalette::Highlight));
        return;
    }
    button.setStyleSheet(QString());
    button.setPalette(palette);
}

void setDestructive(QPushButton& button) {
    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, text_colours::readableText(QColor(200, 40, 40), palette));
    button.setPalette(palette);
}

// The focus has to move before the part is hidden, as Qt passes it on during the hiding. Focus
// elsewhere, or none at all, is left alone. The keeper must not lie inside the part.
void setVisibleKeepingFocus(QWidget& part, bool visible, QWidget& keeper) {
    if (!visible && part.isAncestorOf(QApplication::focusWidget()))
        keeper.setFocus(Qt::OtherFocusReason);
    part.setVisible(visible);
}

void setEnabledKeepingFocus(QWidget& part, bool enabled, QWidget& keeper) {
    if (!enabled && part.isAncestorOf(QApplication::focusWidget()))
        keeper.setFocus(Qt::OtherFocusReason);
    part.setEnabled(enabled);
}

namespace {

// Declared ahead because the two overloads call each other.
void collectTabStops(QWidget& widget, QList<QWidget*>& stops);

// Follows the items in layout order; a spacer is neither widget nor layout and is passed over.
void collectTabStops(QLayout& layout, QList<QWidget*>& stops) {
    for (int at = 0; at < layout.count(); ++at) {
        QLayoutItem* item = layout.itemAt(at);
        if (QWidget* widget = item->widget())
            collectTabStops(*widget, stops);
        else if (QLayout* inner = item->layout())
            collectTabStops(*inner, stops);
    }
}

void collectTabStops(QWidget& widget, QList<QWidget*>& stops) {
    if (widget.isWindow())
        return;
    // The bit is also part of StrongFocus and WheelFocus, while a widget that takes the focus by
    // click only is searched further. Hidden and disabled widgets are collected too.
    if (widget.focusPolicy() & Qt::TabFocus) {
        stops.append(&widget);
        return;
    }
    if (QLayout* layout = widget.layout()) {
        collectTabStops(*layout, stops);
        return;
    }
    // Without a layout there is only the order of the children to go by.
    for (QObject* child : widget.children()) {
        if (auto* inner = qobject_cast<QWidget*>(child))
            collectTabStops(*inner, stops);
    }
}

} // namespace

// The root itself is never in the list, and a root without a layout gives an empty one.
QList<QWidget*> tabStopsInLayoutOrder(QWidget& root) {
    QList<QWidget*> stops;
    if (QLayout* layout = root.layout())
        collectTabStops(*layout, stops);
    return stops;
}

void setTextIfDifferent(QLineEdit& field, const QString& text) {
    if (field.text() != text)
        field.setText(text);
}

// setPlainText would also clear the undo history and emit textChanged, which the notes field is
// connected to.
void setTextIfDifferent(QPlainTextEdit& field, const QString& text) {
    if (field.toPlainText() != text)
        field.setPlainText(text);
}

QString monospaceFamily() {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

} // namespace quorvel::page_form
