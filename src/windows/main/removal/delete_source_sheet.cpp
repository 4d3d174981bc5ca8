/*
 * Builds the whole sheet in its constructor, from the red title down to the two buttons, and wires
 * it up at the end. Each edit in the field goes through SourceDeletion::confirms, which switches
 * the delete button on or off. Clicking that button closes the sheet and emits deleteConfirmed
 * with the path it was given. The sheet itself deletes nothing, so whoever receives the signal has
 * to do it.
 */
#include "windows/main/removal/delete_source_sheet.h"

#include "profiles/app_paths.h"
#include "ui/badge/symbol_image.h"
#include "ui/style/text_colours.h"
#include "ui/style/window_style.h"
#include "windows/main/removal/removal_style.h"
#include "windows/main/removal/source_deletion.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

QLabel* calloutLabel(const QString& text, QWidget* parent, QFont::Weight weight = QFont::Normal) {
    QFont font = window_style::callout(parent->font());
    font.setWeight(weight);
    QLabel* label = window_style::makeLabel(text, font, window_style::Tone::primary, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

DeleteSourceSheet::DeleteSourceSheet(const QString& path, QWidget* parent) : QDialog(parent), m_path(path) {
    setObjectName(u"deleteSourceSheet"_s);
    setWindowTitle(u"Final confirmation"_s);
    // With the margins of 20 on either side, wrapped text has 400 of these 440 to run in.
    setFixedWidth(440);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(6);
    auto* icon = new QLabel(this);
    icon->setPixmap(symbolIcon(u"exclamationmark.triangle.fill"_s, 18, removal::destructiveRed()).pixmap(18, 18));
    titleRow->addWidget(icon);
    QLabel* title = window_style::makeLabel(u"Final confirmation"_s, window_style::headline(font()),
                                            window_style::Tone::primary, this);
    title->setObjectName(u"sheetTitle"_s);
    // Starts from the label's own palette, so that only the text colour changes.
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, text_colours::readableText(removal::destructiveRed(), titlePalette));
    title->setPalette(titlePalette);
    titleRow->addWidget(title);
    titleRow->addStretch();
    layout->addLayout(titleRow);

    layout->addWidget(calloutLabel(u"You are about to permanently delete:"_s, this));

    // Only the label shows the shortened form. m_path keeps the string as given, because
    // SourceDeletion::deleteSource compares its path with the stored one.
    auto* pathLabel = calloutLabel(paths::homeRelative(path), this);
    pathLabel->setObjectName(u"sheetPath"_s);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font brings its own size; this matches it to the text around it.
    mono.setPointSizeF(window_style::callout(font()).pointSizeF());
    pathLabel->setFont(mono);
    pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(pathLabel);

    layout->addWidget(calloutLabel(u"This cannot be reverted. There is no Trash and no backup."_s, this, QFont::Bold));

    // The word is spelled out here, while the placeholder and the check read
    // SourceDeletion::confirmationWord, so the two must change together.
    layout->addWidget(calloutLabel(u"Type DELETE to confirm."_s, this));

    m_field = new QLineEdit(this);
    m_field->setObjectName(u"confirmationField"_s);
    m_field->setPlaceholderText(QLatin1String(SourceDeletion::confirmationWord));
    layout->addWidget(m_field);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* cancel = new QPushButton(u"Cancel"_s, this);
    cancel->setObjectName(u"cancelButton"_s);
    m_delete = new QPushButton(u"Delete Permanently"_s, this);
    m_delete->setObjectName(u"deleteButton"_s);
    const QColor red = removal::destructiveRed();
    // The disabled shade is a paler red: 215 times 1.6 is 344, past the limit of 255, so Qt caps
    // the brightness and lowers the saturation instead.
    m_delete->setStyleSheet(
        u"QPushButton { background-color: %1; color: white; border-radius: 5px; padding: 4px 12px; }"
        " QPushButton:disabled { background-color: %2; }"_s.arg(red.name(), red.lighter(160).name()));
    // Neither button may take Return: a deletion is only ever a click.
    for (QPushButton* button : {cancel, m_delete}) {
        // Push buttons in a QDialog start out as auto-default, so clearing the default flag alone
        // would not keep Return away from them.
        button->setAutoDefault(false);
        button->setDefault(false);
        buttons->addWidget(button);
    }
    // The empty field sends no textChanged at first, so the starting state is set by hand.
    m_delete->setEnabled(false);
    layout->addLayout(buttons);

    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString& typed) { m_delete->setEnabled(SourceDeletion::confirms(typed)); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // Closes first, so the receiver starts with the sheet already out of the way.
        accept();
        emit deleteConfirmed(m_path);
    });
}

} // namespace quorvel
