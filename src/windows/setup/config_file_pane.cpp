/*
 * Builds the pane for one config file and keeps its widgets in step with a ConfigFileEditor, which
 * holds the file's state. Typing flows from the text widget to the editor, while a load, revert or
 * save flows back through the editor's textChanged signal. Both paths, and the editor's other
 * state signals, end in refresh(), which derives every button, label and message afresh from the
 * editor. Copying to another profile is a request that the prompt's answer then confirms or
 * cancels.
 */
#include "windows/setup/config_file_pane.h"

#include "platform/desktop_services.h"
#include "platform/prompter.h"
#include "setup/config/config_file_editor.h"
#include "ui/style/action_text.h"
#include "windows/setup/exact_text_edit.h"
#include "windows/setup/pane_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

// The editor is created in the initializer list because the body already reads its display path
// and text. It is a child of the pane, as the widgets are, so Qt deletes it along with the pane.
ConfigFilePane::ConfigFilePane(const Profile& profile, const ConfigFile& file, const SetupServices& services,
                               QWidget* parent)
    : QWidget(parent), m_services(services), m_editor(new ConfigFileEditor(profile, file, services.store, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* title = new QLabel(file.title, this);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(setupui::scaledFont(1.0, QFont::DemiBold));
    const setupui::EditorHeader parts = setupui::editorHeader(title, 7, 10, this);
    QHBoxLayout* header = parts.row;
    m_dot = parts.dot;
    m_notCreated = setupui::captionLabel(QStringLiteral("not created yet"), this);
    m_notCreated->setWordWrap(false);
    // Inserting at count() - 1 puts the label before the last item of the title line: with three
    // items it goes in at index 2 and the old last item moves to index 3.
    parts.titleLine->insertWidget(parts.titleLine->count() - 1, m_notCreated);
    parts.titleBlock->addWidget(setupui::pathLabel(m_editor->displayPath(), this));

    m_share = setupui::menuButton(QStringLiteral("share"), QStringLiteral("Share"),
                                  QStringLiteral("square.and.arrow.up"), this);
    // The menu is filled each time it is about to open, so its profiles and enabled states are
    // those of that moment and refresh() need not touch it.
    connect(m_share->menu(), &QMenu::aboutToShow, this, &ConfigFilePane::fillShareMenu);
    m_revert = setupui::revertButton(this);
    m_save = setupui::saveButton(this);
    header->addWidget(m_share);
    header->addWidget(m_revert);
    header->addWidget(m_save);
    layout->addLayout(header);

    auto* hint = setupui::captionLabel(file.hint, this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setContentsMargins(10, 0, 10, 8);
    layout->addWidget(hint);

    m_validation = setupui::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), QString(),
                                        setupui::warningText(*this), this);
    m_validation->setObjectName(QStringLiteral("validation"));
    m_validation->setContentsMargins(10, 0, 10, 8);
    layout->addWidget(m_validation);

    layout->addWidget(setupui::divider(this));
    m_text = new ExactTextEdit(this);
    m_text->setObjectName(QStringLiteral("editor"));
    m_text->setFont(setupui::scaledFont(1.0, QFont::Normal, true));
    m_text->setFrameShape(QFrame::NoFrame);
    // The first text is shown before textChanged is connected below, so filling the widget is not
    // reported to the editor as typing.
    m_text->showText(m_editor->text());
    layout->addWidget(m_text, 1);

    m_status = new setupui::StatusLine(QString(), this);
    layout->addWidget(m_status);

    // A keystroke hands over no copy of the text: the editor reads it from the widget only when it needs all of it.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        m_editor->setTypedText([text = m_text] { return text->text(); }, m_text->unchanged());
        refresh();
    });
    connect(m_revert, &QPushButton::clicked, m_editor, &ConfigFileEditor::revert);
    connect(m_save, &QPushButton::clicked, m_editor, &ConfigFileEditor::save);
    // Only a load, a revert or a save hands the widget a text: the text as loaded or saved stays the reference for the
    // line ends of everything typed, so undoing an edit or re-typing a deleted line break gives the file's own ends
    // back.
    connect(m_editor, &ConfigFileEditor::textChanged, this, [this] {
        // Without the blocker, showText() would emit the widget's textChanged and the editor's own
        // text would come back to it as typed text. That also silences the refresh there, hence
        // the explicit call below.
        const QSignalBlocker blocker(m_text);
        m_text->showText(m_editor->text());
        refresh();
    });
    for (auto signal : {&ConfigFileEditor::dirtyChanged, &ConfigFileEditor::existsChanged,
                        &ConfigFileEditor::messageChanged, &ConfigFileEditor::unreadableChanged})
        connect(m_editor, signal, this, &ConfigFilePane::refresh);
    // Nothing has called refresh() so far, so this sets the first state of the buttons and labels.
    // It has to follow the creation of all widgets, m_status included.
    refresh();
}

ConfigFilePane::~ConfigFilePane() = default;

void ConfigFilePane::refresh() {
    // Both answers read the whole text (the check parses it): each is asked once per refresh.
    const bool dirty = m_editor->isDirty();
    const std::optional<QString> error = m_editor->validationError();
    m_dot->setVisible(dirty);
    m_notCreated->setVisible(!m_editor->exists());
    m_revert->setEnabled(dirty);
    // Revert needs only a changed text, but Save also needs one that passes the check and a file
    // that could be read. A dirty text with a validation error can therefore be reverted but not
    // saved.
    m_save->setEnabled(dirty && !error && !m_editor->unreadable());
    // What is typed over a file that could not be read could never be saved.
    m_text->setReadOnly(m_editor->unreadable());

    m_validation->setVisible(error.has_value());
    // The label is looked up by its object name "text" inside the symbol label; the result is used
    // without a null check, so the name has to match.
    m_validation->findChild<QLabel*>(QStringLiteral("text"))->setText(error.value_or(QString()));

    m_status->setMessage(m_editor->message());
}

void ConfigFilePane::fillShareMenu() {
    QMenu* menu = m_share->menu();
    menu->clear();
    // Each action captures its own copy of the profile, since it runs after the loop variable is
    // gone.
    for (const Profile& other : m_editor->otherProfiles())
        menu->addAction(actionText(QStringLiteral("Copy to %1…").arg(other.name)), this,
                        [this, other] { askToCopy(other); })
            ->setEnabled(!m_editor->unreadable());
    menu->addSeparator();
    QAction* reveal = menu->addAction(QStringLiteral("Show in Finder"), this,
                                      [this] { m_services.desktop.revealInFileManager(m_editor->path()); });
    reveal->setEnabled(m_editor->exists());
}

void ConfigFilePane::askToCopy(const Profile& target) {
    // The request comes first: the title and message below are asked for without naming the
    // target, so the editor must already know it.
    m_editor->requestCopy(target);
    const int answer = m_services.prompter.ask(AlertRequest{
        .message = m_editor->replaceTitle(),
        .informativeText = m_editor->replaceMessage(),
        .buttons = {QStringLiteral("Replace"), QStringLiteral("Cancel")},
        .defaultButton = -1,
        .cancelButton = 1,
        .warning = true,
    });
    // The answer is an index into the buttons: 0 is Replace. Every other value drops the request.
    if (answer == 0)
        m_editor->confirmCopy();
    else
        m_editor->cancelCopy();
}

} // namespace quorvel
