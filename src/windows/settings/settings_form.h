#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

// The look shared by the sections of the settings window: a bold header, a framed box of rows, and a footer in the
// secondary colour under it.
namespace quorvel::settings_form {

QColor secondaryColor(const QWidget* widget);
// Fainter than the secondary colour, still readable.
QColor tertiaryColor(const QWidget* widget);
QLabel* secondaryLabel(const QString& text, QWidget* parent);
// A thin line between two rows of a box.
QFrame* separator(QWidget* parent);

struct Section {
    // The header, the box and the footer together.
    QWidget* widget = nullptr;
    // Where the rows go.
    QFrame* box = nullptr;
    QVBoxLayout* rows = nullptr;
};

// A section named objectName, with the header and, when not empty, the footer.
Section makeSection(const QString& objectName, const QString& header, const QString& footer, QWidget* parent);

} // namespace quorvel::settings_form
