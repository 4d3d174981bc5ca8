#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The pieces the profile page's sections are made of: grouped sections with a title and a footer, the text styles
// of the form, and buttons with a symbol.
namespace quorvel::page_form {

QColor warningOrange();

// Lays the widget out as a grouped section: the title above a framed box, the footer below. Gives the box's layout,
// which takes the section's rows.
QVBoxLayout* section(QWidget& owner, const QString& title, const QString& footer = {});

// Caption text in the secondary colour, wrapped.
QLabel* caption(const QString& text, QWidget* parent);
// A row's label (fixed width, so the fields of a section line up) beside its content, which keeps its own width
// when it has a fixed one. A label beside content of several lines stands at the top.
QWidget* labelledRow(const QString& label, QWidget* content, QWidget* parent, bool labelAtTop = false);

// A push button with the symbol before its title; the prominent style fills it with the accent colour.
QPushButton* symbolButton(const QString& title, const QString& symbol, const QString& name, QWidget* parent,
                          bool prominent = false);
// Redraws the symbol in the button's current text colour (after its palette or enabled state changed).
void setButtonSymbol(QAbstractButton& button, const QString& symbol);
void setProminent(QPushButton& button, bool prominent);
// A destructive action: red text.
void setDestructive(QPushButton& button);

// Shows or hides the part. A focused part that goes would pass the focus on down the tab chain, perhaps into a
// field where the next key typed would change the profile: the focus goes to the keeper instead.
void setVisibleKeepingFocus(QWidget& part, bool visible, QWidget& keeper);
// The same for a part that is disabled: a disabled widget passes its focus on as well.
void setEnabledKeepingFocus(QWidget& part, bool enabled, QWidget& keeper);

// The widgets of the root that Tab stops at, in the order their layouts show them: top to bottom, and left to right
// within a row. A widget that takes the focus stands for everything inside it.
QList<QWidget*> tabStopsInLayoutOrder(QWidget& root);

// Sets the text only when it differs, so that a field being typed in keeps its cursor and selection.
void setTextIfDifferent(QLineEdit& field, const QString& text);
void setTextIfDifferent(QPlainTextEdit& field, const QString& text);

QString monospaceFamily();

} // namespace quorvel::page_form
