/*
 * Draws the button that deletes a profile's source folder and leads a click through its steps.
 * press has SourceDeletion check the profile, then asks a question, then opens the sheet, and only
 * the sheet's deleteConfirmed signal starts the deletion. The section redraws itself from the
 * store when built, when shown and when the profiles change, while the signals of SourceDeletion
 * drive the error line and the button.
 */
#include "windows/main/removal/delete_source_section.h"

#include "platform/prompter.h"
#include "profiles/profile_store.h"
#include "ui/badge/symbol_image.h"
#include "ui/style/text_colours.h"
#include "ui/style/window_style.h"
#include "windows/main/removal/delete_source_sheet.h"
#include "windows/main/removal/removal_style.h"
#include "windows/main/removal/source_deletion.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// Starts out empty, as the footer and the error get their text later; wrapping lets long messages
// grow downwards instead of widening the page.
QLabel* captionLabel(QWidget* parent, window_style::Tone tone) {
    QLabel* label = window_style::makeLabel({}, window_style::caption(parent->font()), tone, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

DeleteSourceSection::DeleteSourceSection(const QUuid& profileId, ProfileStore& store, CopyProgress& copyProgress,
                                         EngineAccess& engine, Prompter& prompter, QWidget* parent)
    : QWidget(parent), m_profileId(profileId), m_store(store),
      m_deletion(new SourceDeletion(store, copyProgress, engine, {}, {}, this)), m_prompter(prompter) {
    setObjectName(u"deleteSourceSection"_s);
    // The page's form spaces its sections.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    QLabel* header =
        window_style::makeLabel(u"Danger zone"_s, window_style::headline(font()), window_style::Tone::primary, this);
    header->setObjectName(u"deleteSourceHeader"_s);
    layout->addWidget(header);

    auto* box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(6);
    m_button =
        new QPushButton(symbolIcon(u"trash.slash"_s, 16, removal::destructiveRed()), u"Delete Original Source…"_s, box);
    m_button->setObjectName(u"deleteSourceButton"_s);
    QPalette buttonPalette = m_button->palette();
    buttonPalette.setColor(QPalette::ButtonText, text_colours::readableText(removal::destructiveRed(), buttonPalette));
    m_button->setPalette(buttonPalette);
    rows->addWidget(m_button, 0, Qt::AlignLeft);
    m_error = captionLabel(box, window_style::Tone::primary);
    m_error->setObjectName(u"deleteSourceError"_s);
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, text_colours::readableText(removal::destructiveRed(), errorPalette));
    m_error->setPalette(errorPalette);
    // Stays hidden until showError has a text for it.
    m_error->hide();
    rows->addWidget(m_error);
    layout->addWidget(box);

    m_footer = captionLabel(this, window_style::Tone::secondary);
    m_footer->setObjectName(u"deleteSourceFooter"_s);
    layout->addWidget(m_footer);

    connect(m_button, &QPushButton::clicked, this, &DeleteSourceSection::press);
    connect(m_deletion, &SourceDeletion::errorChanged, this, &DeleteSourceSection::showError);
    // One deletion at a time; the folder is still there while it is deleted.
    connect(m_deletion, &SourceDeletion::busyChanged, this, [this] { m_button->setEnabled(!m_deletion->busy()); });
    connect(&m_store, &ProfileStore::profilesChanged, this, &DeleteSourceSection::refresh);
    // Gives the section its first footer and visibility, which otherwise would wait for a store
    // change or a show.
    refresh();
}

void DeleteSourceSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The folder may have gone, or come back, while the page was hidden.
    refresh();
}

// Takes a fresh copy of the profile, which press and openSheet then work on. When the profile is
// gone the footer keeps its old text, which doesn't show because the section is hidden.
void DeleteSourceSection::refresh() {
    m_profile = m_store.profile(m_profileId);
    if (m_profile)
        m_footer->setText(SourceDeletion::footer(*m_profile));
    // With a parent, the section follows this value both ways; without one it can only be hidden
    // here, never shown.
    const bool offered = m_profile && SourceDeletion::offers(*m_profile);
    // A section not yet placed in its page must not open as a window of its own.
    if (parentWidget() || !offered)
        setVisible(offered);
}

// The check comes first, so a refused deletion ends before the user is asked anything. Answer 0
// goes on to the sheet; any other answer ends here with nothing changed.
void DeleteSourceSection::press() {
    if (!m_profile || !m_deletion->check(*m_profile))
        return;
    if (m_prompter.ask(SourceDeletion::firstAlert(*m_profile)) == 0)
        openSheet();
}

void DeleteSourceSection::openSheet() {
    // The sheet works on the folder as the section showed it, whatever the profile names later.
    auto* sheet = new DeleteSourceSheet(m_profile->importedFrom.value_or(QString()), window());
    // The sheet deletes itself when closed, and m_sheet, being a QPointer, then becomes null on
    // its own, so sheet() doesn't return a dangling pointer.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_sheet = sheet;
    // Success changes the store, which redraws the section without its source.
    connect(sheet, &DeleteSourceSheet::deleteConfirmed, this,
            [this](const QString& path) { m_deletion->deleteSource(m_profileId, path); });
    // open() returns at once, unlike exec(), so the confirmation arrives later through the signal
    // connected above.
    sheet->open();
}

// An empty error means there is nothing to report, and hides the line again.
void DeleteSourceSection::showError() {
    m_error->setText(m_deletion->error());
    m_error->setVisible(!m_deletion->error().isEmpty());
}

} // namespace quorvel
