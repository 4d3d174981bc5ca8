/*
 * Builds the dialog over one profile's draft and keeps its note and Save button in step with the
 * model. The model is loaded first, the widgets are laid out next, and only then is the model's
 * changed signal wired to follow(), which the constructor also calls once itself. Save writes
 * through the model and then closes; Cancel closes without writing.
 */
#include "windows/main/sheets/edit_profile_sheet.h"

#include "ui/style/prominent_button.h"
#include "ui/style/window_style.h"
#include "windows/main/sheets/draft_editor.h"
#include "windows/main/sheets/edit_profile_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

using namespace Qt::StringLiterals;
using window_style::Tone;

EditProfileSheet::EditProfileSheet(EditProfileModel& model, QWidget* parent)
    : QDialog(parent), m_model(model),
      m_runningNote(window_style::makeLabel(u"This profile is running. Its Dock icon updates the next time it is "
                                            u"opened; the title updates now."_s,
                                            window_style::caption(font()), Tone::secondary, this)),
      m_save(new QPushButton(u"Save"_s, this)) {
    setObjectName(u"editProfileSheet"_s);
    setWindowTitle(u"Rename & Icon"_s);
    setFixedWidth(460);
    // Loading comes before the editor is built, so the editor is handed a draft already filled
    // from the stored profile, if there is one.
    m_model.load();

    auto* editor = new DraftEditor(
        m_model.draft(), {u"Rename & Icon"_s, u"The name is also the title on this profile's Dock icon."_s, u"Name"_s},
        this);
    m_runningNote->setObjectName(u"runningNote"_s);
    m_runningNote->setWordWrap(true);

    auto* cancel = new QPushButton(u"Cancel"_s, this);
    cancel->setObjectName(u"cancelButton"_s);
    // Without this, Enter pressed while Cancel has the focus would cancel; now it still goes to
    // the default button, Save.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save->setObjectName(u"saveButton"_s);
    m_save->setDefault(true);
    setProminent(*m_save, palette().color(QPalette::Highlight));
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_model.save();
        accept();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(editor);
    column->addWidget(m_runningNote);
    column->addLayout(buttons);
    // The sheet opens with the name field taking the keys, ahead of the controls built before it.
    editor->nameField()->setFocus();

    connect(&m_model, &EditProfileModel::changed, this, &EditProfileSheet::follow);
    // The editor shows or hides its groups after the model's change has reached this sheet.
    connect(editor, &DraftEditor::groupsShownChanged, this, [this] { fitSheetHeight(*this); });
    // The load above ran before changed was connected, so the note and the button take their first
    // state here.
    follow();
}

// A load that found no profile at construction gets another try here; after a successful one this
// does nothing.
void EditProfileSheet::showEvent(QShowEvent* event) {
    m_model.load();
    QDialog::showEvent(event);
}

void EditProfileSheet::follow() {
    m_runningNote->setVisible(m_model.showsRunningNote());
    m_save->setEnabled(m_model.canSave());
    fitSheetHeight(*this);
}

} // namespace quorvel
