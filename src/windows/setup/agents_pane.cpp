/*
 * Shows a profile's agents or commands as a searchable list beside a text editor. AgentsEditor
 * holds the files, the selection, the text and the unsaved state; the pane passes user actions to
 * it and redraws from it. Its three signals split the work: fillList rebuilds the rows, loadText
 * replaces the text, and refresh updates selection, buttons, warnings and status. Since the list
 * and the text field also report changes made by code, those methods block their signals while
 * they write. Questions, file choosers and desktop actions go through the services.
 */
#include "windows/setup/agents_pane.h"

#include "platform/desktop_services.h"
#include "platform/prompter.h"
#include "profiles/app_paths.h"
#include "setup/agents/agents_editor.h"
#include "ui/style/action_text.h"
#include "ui/style/elided_label.h"
#include "ui/style/menu_tool_button.h"
#include "platform/one_line.h"
#include "ui/style/plain_text.h"
#include "ui/style/wrapping_label.h"
#include "windows/setup/empty_pane.h"
#include "windows/setup/exact_text_edit.h"
#include "windows/setup/pane_parts.h"
#include "windows/setup/setup_panels.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {
namespace {

// A small capsule with its text in the colour, as the rows show the model and the number of tools. The capsule is
// opaque, a light tint of the colour over the list's background, so the text stays readable on a selected row. A
// model too long for the row ends in "…".
QLabel* badge(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new ElidedLabel(parent);
    label->setFullText(text);
    label->setObjectName(QStringLiteral("badge"));
    label->setFont(setupui::scaledFont(0.75));
    const QColor base = parent->palette().color(QPalette::Base);
    // Mixes 82 percent of the background with 18 percent of the colour: a channel of 255 under 16
    // gives 209.1 + 2.88 = 211.98, cut to 211.
    const auto tint = [](int under, int over) { return int(under * 0.82 + over * 0.18); };
    const QColor fill(tint(base.red(), color.red()), tint(base.green(), color.green()),
                      tint(base.blue(), color.blue()));
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 7px;")
                             .arg(color.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
    // The room around the text as margins, which the label counts when it measures and shortens its text.
    label->setContentsMargins(5, 1, 5, 1);
    return label;
}

// Builds the widget for one file. The row is a snapshot: it keeps no link to the item, and
// fillList makes new rows when the list changes. The two warnings are independent, so a row can
// show both.
QWidget* fileRow(const AgentFile& item, SetupKind kind, bool sharedName, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(8, 5, 8, 5);
    layout->setSpacing(3);
    // However long the name or the subtitle, the row keeps the list's width: the name ends in "…" and the subtitle
    // wraps, inside a word too, up to its two lines; the tooltip has what does not show.
    auto* name = new ElidedLabel(row);
    name->setObjectName(QStringLiteral("rowName"));
    // Commands are shown with a leading "/", the way they are run; the slash is for display and is
    // not part of the item's name.
    name->setFullText((kind == SetupKind::commands ? QStringLiteral("/") : QString()) + item.name);
    name->setFont(setupui::scaledFont(1.0, QFont::Medium));
    layout->addWidget(name);
    auto* subtitle = new WrappingLabel(row);
    subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    // A file without a description shows its file name instead. Line breaks must not reach the
    // label, which has room for two lines only.
    subtitle->setText(oneLine(item.description.isEmpty() ? QFileInfo(item.url).fileName() : item.description));
    subtitle->setFont(setupui::scaledFont(0.85));
    QPalette secondary = subtitle->palette();
    secondary.setColor(QPalette::WindowText, setupui::secondaryColor(*subtitle));
    subtitle->setPalette(secondary);
    subtitle->setMaximumLineCount(2);
    layout->addWidget(subtitle);
    if (sharedName) {
        QWidget* warning = setupui::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                                QStringLiteral("Name used twice"), setupui::warningTextColor(), row);
        warning->setObjectName(QStringLiteral("sharedName"));
        warning->setToolTip(QStringLiteral("Another file has this name too: Claude Code loads only one of them."));
        layout->addWidget(warning);
    }
    if (item.loadProblem) {
        QWidget* warning =
            setupui::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                 QStringLiteral("Not loaded by Claude Code"), setupui::warningTextColor(), row);
        warning->setObjectName(QStringLiteral("notLoaded"));
        warning->setToolTip(plainToolTip(*item.loadProblem));
        layout->addWidget(warning);
    }
    const int tools = toolCount(item.tools);
    // The badge row is left out entirely when there is neither a model nor a tool count, so the
    // row has no empty strip at its foot.
    if (!item.model.isEmpty() || tools > 0) {
        auto* badges = new QHBoxLayout;
        badges->setSpacing(4);
        // Darker than the usual blue and grey, so the small text stays readable on its tint (at least 4.5:1) as it is
        // drawn at one pixel per point, where the strokes of text this small never reach their full colour.
        if (!item.model.isEmpty())
            badges->addWidget(badge(item.model, QColor(0x10, 0x46, 0x9a), row));
        if (tools > 0) {
            // Short and always whole: the model's badge gives way.
            QLabel* count = badge(QStringLiteral("%1 tools").arg(tools), QColor(0x55, 0x55, 0x55), row);
            count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            badges->addWidget(count);
        }
        // Pushes the badges to the left instead of spreading them over the row.
        badges->addStretch(1);
        layout->addLayout(badges);
    }
    return row;
}

} // namespace

// The editor is created in the initialiser list because both build methods already ask it for its
// kind or noun. The connections come after the widgets, and the three calls at the end give the
// pane its first content, whatever the editor emitted before it was connected.
AgentsPane::AgentsPane(const Profile& profile, SetupKind kind, const SetupServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_editor(new AgentsEditor(profile, kind, services.store, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(buildListColumn());
    split->addWidget(buildDetail());
    // Extra width goes to index 1, the detail side; the list column stays within its own limits of
    // 250 to 340.
    split->setStretchFactor(1, 1);
    split->setSizes({280, 680});
    layout->addWidget(split, 1);

    m_status = new setupui::StatusLine(QString(), this);
    layout->addWidget(m_status);

    connect(m_editor, &AgentsEditor::listChanged, this, &AgentsPane::fillList);
    connect(m_editor, &AgentsEditor::editorLoaded, this, &AgentsPane::loadText);
    connect(m_editor, &AgentsEditor::stateChanged, this, &AgentsPane::refresh);
    fillList();
    loadText();
    refresh();
}

AgentsPane::~AgentsPane() = default;

// Touches no widget itself: what the pane shows changes through the editor's signals.
void AgentsPane::setProfile(const Profile& profile) {
    m_editor->setProfile(profile);
}

// Builds the search field, the toolbar, the list and the placeholder. It only connects and
// arranges them; the rows, the count and the choice between list and placeholder are left to
// fillList.
QWidget* AgentsPane::buildListColumn() {
    const SetupKind kind = m_editor->kind();
    auto* column = new QWidget(this);
    column->setMinimumWidth(250);
    column->setMaximumWidth(340);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 8, 8, 8);
    header->setSpacing(6);
    m_search = new QLineEdit(column);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("Search ") + rawValue(kind));
    m_search->setClearButtonEnabled(true);
    // Each change of the text goes to the editor, which does the filtering; fillList then asks it
    // for the items that remain.
    connect(m_search, &QLineEdit::textChanged, m_editor, &AgentsEditor::setQuery);
    header->addWidget(m_search, 1);
    m_count = new QLabel(column);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setFont(setupui::scaledFont(0.85, QFont::DemiBold));
    QColor capsule = palette().color(QPalette::WindowText);
    capsule.setAlphaF(0.08);
    // The colour is written with its alpha, or the faint capsule would turn into a solid block of
    // the text colour.
    m_count->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 9px; padding: 3px 7px;").arg(capsule.name(QColor::HexArgb)));
    header->addWidget(m_count);
    layout->addLayout(header);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(8, 0, 8, 6);
    toolbar->setSpacing(6);
    // Small buttons at their natural size, so all three fit the narrowest list.
    auto smallButton = [column](const QString& name, const QString& text, const QString& symbol,
                                bool opensMenu = false) {
        QToolButton* button = opensMenu ? new MenuToolButton(column) : new QToolButton(column);
        button->setObjectName(name);
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setFont(setupui::scaledFont(0.9));
        setupui::setSymbol(*button, symbol, 12);
        return button;
    };
    auto* add = smallButton(QStringLiteral("new"), QStringLiteral("New"), QStringLiteral("plus"));
    connect(add, &QToolButton::clicked, this, &AgentsPane::createNew);
    toolbar->addWidget(add);
    auto* import =
        smallButton(QStringLiteral("import"), QStringLiteral("Import…"), QStringLiteral("square.and.arrow.down"));
    connect(import, &QToolButton::clicked, this, &AgentsPane::importFiles);
    toolbar->addWidget(import);
    m_pull =
        smallButton(QStringLiteral("pull"), QStringLiteral("Pull from…"), QStringLiteral("arrow.down.circle"), true);
    // A tool button does not take ownership of its menu, so the menu is made a child of the
    // button.
    m_pull->setMenu(new QMenu(m_pull));
    m_pull->setToolTip(
        QStringLiteral("Copy every %1 from another profile (existing ones are kept)").arg(m_editor->noun()));
    // Filled each time it opens, so it lists the profiles as they are at that moment.
    connect(m_pull->menu(), &QMenu::aboutToShow, this, &AgentsPane::fillPullMenu);
    toolbar->addWidget(m_pull);
    toolbar->addStretch(1);
    layout->addLayout(toolbar);

    m_list = new QListWidget(column);
    m_list->setObjectName(QStringLiteral("files"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A light selection, so the rows' dark and coloured texts stay readable on the selected row too.
    QPalette listPalette = m_list->palette();
    const QColor base = listPalette.color(QPalette::Base);
    const QColor accent = listPalette.color(QPalette::Highlight);
    // Keeps 88 percent of the background: a channel of 255 under an accent of 0 gives 224.4, cut
    // to 224.
    const auto mix = [](int under, int over) { return int(under * 0.88 + over * 0.12); };
    const QColor selected(mix(base.red(), accent.red()), mix(base.green(), accent.green()),
                          mix(base.blue(), accent.blue()));
    // Both groups get the same colours, so the selected row looks the same when the window is not
    // active.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        listPalette.setColor(group, QPalette::Highlight, selected);
        listPalette.setColor(group, QPalette::HighlightedText, listPalette.color(group, QPalette::Text));
    }
    m_list->setPalette(listPalette);
    // This fires for selection changes made by code too, so a method that changes the selection
    // itself has to block the list's signals first.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &AgentsPane::rowPicked);
    layout->addWidget(m_list, 1);

    const bool agents = kind == SetupKind::agents;
    auto* empty = new EmptyPane(
        agents ? QStringLiteral("person.crop.rectangle.stack") : QStringLiteral("slash.circle"),
        agents ? QStringLiteral("No agents yet") : QStringLiteral("No commands yet"),
        agents ? QStringLiteral("Agents are specialist helpers Claude can hand work to. Create one, import .md "
                                "files, or pull them from another profile.")
               : QStringLiteral("Commands are reusable prompts you run with /name. Create one, import .md files, or "
                                "pull them from another profile."),
        agents ? QStringLiteral("New Agent") : QStringLiteral("New Command"), column);
    empty->setObjectName(QStringLiteral("empty"));
    connect(empty, &EmptyPane::actionTriggered, this, &AgentsPane::createNew);
    m_empty = empty;
    // List and placeholder both sit in the layout with stretch 1; fillList shows one and hides the
    // other, and the visible one gets the space.
    layout->addWidget(m_empty, 1);
    return column;
}

// Builds two pages, a hint and the editor, between which refresh switches. The editor page exists
// from the start, so its widgets can be updated whether or not a file is selected.
QWidget* AgentsPane::buildDetail() {
    m_detailStack = new QStackedWidget(this);
    m_detailStack->setMinimumWidth(400);

    m_noSelection = new QLabel(QStringLiteral("Select a %1 to view or edit it").arg(m_editor->noun()), m_detailStack);
    m_noSelection->setObjectName(QStringLiteral("noSelection"));
    static_cast<QLabel*>(m_noSelection)->setAlignment(Qt::AlignCenter);
    QPalette palette = m_noSelection->palette();
    palette.setColor(QPalette::WindowText, setupui::secondaryColor(*m_noSelection));
    m_noSelection->setPalette(palette);
    m_detailStack->addWidget(m_noSelection);

    m_editorPage = new QWidget(m_detailStack);
    auto* layout = new QVBoxLayout(m_editorPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A long file name gives way to the editor's buttons, whole in its tooltip.
    m_fileName = new setupui::ElidedLabel(QString(), m_editorPage);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_fileName->setFont(setupui::scaledFont(1.0, QFont::DemiBold));
    const setupui::EditorHeader parts = setupui::editorHeader(m_fileName, 7, 10, m_editorPage);
    QHBoxLayout* header = parts.row;
    m_dot = parts.dot;
    m_path = setupui::pathLabel(QString(), m_editorPage);
    m_path->setObjectName(QStringLiteral("path"));
    parts.titleBlock->addWidget(m_path);

    m_share = setupui::menuButton(QStringLiteral("share"), QStringLiteral("Share"),
                                  QStringLiteral("square.and.arrow.up"), m_editorPage);
    // The entries depend on the other profiles, so they are made anew at each opening.
    connect(m_share->menu(), &QMenu::aboutToShow, this, &AgentsPane::fillShareMenu);
    header->addWidget(m_share);
    auto* trash = setupui::symbolButton(QStringLiteral("trash"), QStringLiteral("trash"),
                                        QStringLiteral("Move to Trash"), m_editorPage);
    connect(trash, &QToolButton::clicked, this, &AgentsPane::askToTrash);
    header->addWidget(trash);
    m_revert = setupui::revertButton(m_editorPage);
    connect(m_revert, &QPushButton::clicked, m_editor, &AgentsEditor::revert);
    header->addWidget(m_revert);
    m_save = setupui::saveButton(m_editorPage);
    connect(m_save, &QPushButton::clicked, this, [this] { m_editor->save(); });
    header->addWidget(m_save);
    layout->addLayout(header);

    // An empty container for now: refresh clears its layout and fills it with the current
    // warnings.
    m_warnings = new QWidget(m_editorPage);
    m_warnings->setObjectName(QStringLiteral("warnings"));
    auto* warnings = new QVBoxLayout(m_warnings);
    warnings->setContentsMargins(10, 0, 10, 8);
    warnings->setSpacing(2);
    layout->addWidget(m_warnings);
    layout->addWidget(setupui::divider(m_editorPage));

    m_text = new ExactTextEdit(m_editorPage);
    m_text->setObjectName(QStringLiteral("editor"));
    m_text->setFont(setupui::scaledFont(1.0, QFont::Normal, true));
    m_text->setFrameShape(QFrame::NoFrame);
    // Sends each edit to the editor, so its text stays the one that is saved. Text put in by
    // loadText must not come through here, or loading a file would count as typing.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { m_editor->setText(m_text->text()); });
    layout->addWidget(m_text, 1);
    m_detailStack->addWidget(m_editorPage);
    return m_detailStack;
}

// Throws away the rows and builds them from the editor's filtered items. Selection, placeholder
// and count are set in the same pass.
void AgentsPane::fillList() {
    // Clearing the list and selecting a row would otherwise call rowPicked halfway through and
    // change the editor's selection.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    const QSet<QString> shared = m_editor->sharedNames();
    for (const AgentFile& item : m_editor->filteredItems()) {
        auto* entry = new QListWidgetItem(m_list);
        // The path identifies the row: revealSelection, rowPicked and refresh all find the file by
        // it, not by position or name.
        entry->setData(Qt::UserRole, item.url);
        QWidget* row = fileRow(item, m_editor->kind(), shared.contains(item.name), m_list);
        // As wide as the list, never wider, and tall enough for the wrapped lines at its width, so no row is
        // squeezed below its content.
        const int width = m_list->viewport()->width();
        // Takes the larger of two heights: a hint of 48 and a wrapped height of 64 give 64.
        // heightForWidth answers -1 when the width does not matter, and the hint wins then.
        entry->setSizeHint(QSize(0, std::max(row->sizeHint().height(), row->heightForWidth(width))));
        // Works only for an entry that is already in the list, which the constructor above saw to.
        // The list owns the row from here on.
        m_list->setItemWidget(entry, row);
        // If the search hides the selected file, no row matches, and the editor's selection stays
        // untouched.
        entry->setSelected(item.url == m_editor->selection());
    }
    // Counts all files and not the matches: with 12 files and a search that finds 3, it still
    // shows 12.
    m_count->setText(QString::number(m_editor->items().size()));
    // With no file at all the placeholder takes the list's place; a search that hides every row keeps the list.
    m_empty->setVisible(m_editor->items().isEmpty());
    m_list->setVisible(!m_editor->items().isEmpty());
    revealSelection();
}

// Scrolls to the selected file if it has a row, and does nothing otherwise.
void AgentsPane::revealSelection() {
    // Noted even when no row matches. refresh compares against it and scrolls only when the
    // selection has changed, so the user's own scrolling is not undone at every update.
    m_revealed = m_editor->selection();
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->data(Qt::UserRole).toString() == m_revealed)
            m_list->scrollToItem(m_list->item(i));
    }
}

// Handles a change of the selected row. The editor decides whether the switch may happen at once;
// only when it reports unsaved changes is the user asked, and the answer goes back to the editor,
// which finishes or drops the switch.
void AgentsPane::rowPicked() {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // An empty selection is passed on as no path, not as an empty one.
    const std::optional<QString> path =
        selected.isEmpty() ? std::nullopt : std::optional<QString>(selected.first()->data(Qt::UserRole).toString());
    if (m_editor->select(path) == AgentsEditor::SelectOutcome::askUnsaved) {
        const int answer = m_services.prompter.ask(AlertRequest{
            .message = QStringLiteral("You have unsaved changes"),
            .informativeText = QString(),
            .buttons = {QStringLiteral("Save and Switch"), QStringLiteral("Discard Changes"),
                        QStringLiteral("Keep Editing")},
            .defaultButton = 0,
            .cancelButton = 2,
            .warning = true,
        });
        // The answer is the index of the button: 0 saves, 1 discards, and any other value keeps
        // the user in the current file, so nothing is lost by an unexpected answer.
        m_editor->answerUnsaved(answer == 0   ? AgentsEditor::UnsavedAnswer::saveAndSwitch
                                : answer == 1 ? AgentsEditor::UnsavedAnswer::discard
                                              : AgentsEditor::UnsavedAnswer::keepEditing);
    }
    // The list has already highlighted the clicked row. If the editor stayed with the old file,
    // this moves the highlight back to it.
    refresh();
}

void AgentsPane::loadText() {
    // Without this the new text would be reported as an edit and sent back to the editor.
    const QSignalBlocker blocker(m_text);
    m_text->showText(m_editor->text());
}

// Brings everything but the rows themselves in line with the editor. It may run after each
// keystroke, so the text is replaced only where it differs from the editor's; replacing it every
// time would disturb the cursor while typing.
void AgentsPane::refresh() {
    {
        // Selecting rows here must not call rowPicked, which itself ends in refresh.
        const QSignalBlocker blocker(m_list);
        for (int i = 0; i < m_list->count(); ++i)
            m_list->item(i)->setSelected(m_list->item(i)->data(Qt::UserRole).toString() == m_editor->selection());
    }
    if (m_editor->selection() != m_revealed)
        revealSelection();
    const std::optional<AgentFile> item = m_editor->selectedItem();
    // With no selected file the hint is shown, and the name and path below keep their old values
    // on the hidden page.
    m_detailStack->setCurrentWidget(item ? m_editorPage : m_noSelection);
    m_pull->setEnabled(!m_editor->otherProfiles().isEmpty());
    if (item) {
        m_fileName->setFullText(QFileInfo(item->url).fileName());
        m_path->setFullText(paths::homeRelative(item->url));
    }
    // Revert changes the text without loading another file.
    if (m_text->text() != m_editor->text())
        loadText();
    m_dot->setVisible(m_editor->isDirty());
    m_revert->setEnabled(m_editor->isDirty());
    m_save->setEnabled(m_editor->canSave());
    // A file the editor reports as unreadable cannot be typed into, so no edit is built on text
    // that was not read.
    m_text->setReadOnly(m_editor->unreadable());

    const QStringList warnings = m_editor->warnings();
    QLayout* warningLayout = m_warnings->layout();
    // The labels are made anew at each refresh; without clearing, the old warnings would pile up.
    setupui::clearLayout(*warningLayout);
    for (const QString& warning : warnings)
        warningLayout->addWidget(setupui::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), warning,
                                                      setupui::warningText(*m_warnings), m_warnings));
    // Hidden when empty, because the container's bottom margin would otherwise leave a gap above
    // the divider.
    m_warnings->setVisible(!warnings.isEmpty());

    m_status->setMessage(m_editor->message());
}

// Clears the menu first, as it runs at every opening. Each action keeps its own copy of the
// profile, because the list in the loop is gone when the action is chosen.
void AgentsPane::fillPullMenu() {
    QMenu* menu = m_pull->menu();
    menu->clear();
    for (const Profile& other : m_editor->otherProfiles())
        menu->addAction(actionText(other.name), this, [this, other] { m_editor->pull(other); });
}

// Built at each opening from the other profiles. The file to act on is not stored in the actions;
// the editor's selection at the time of the choice counts.
void AgentsPane::fillShareMenu() {
    QMenu* menu = m_share->menu();
    menu->clear();
    const QList<Profile> others = m_editor->otherProfiles();
    QMenu* copyTo = menu->addMenu(QStringLiteral("Copy to Profile"));
    // Stays visible but disabled when there is no other profile to copy to.
    copyTo->setEnabled(!others.isEmpty());
    for (const Profile& other : others)
        copyTo->addAction(actionText(other.name), this, [this, other] { m_editor->copy({other}); });
    // With a single other profile this entry would do the same as the one above it, so it needs at
    // least two.
    if (others.size() >= 2) {
        copyTo->addSeparator();
        copyTo->addAction(QStringLiteral("All Other Profiles"), this, [this, others] { m_editor->copy(others); });
    }
    menu->addAction(QStringLiteral("Duplicate"), m_editor, &AgentsEditor::duplicate);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Copy Text"), this, [this] { m_services.desktop.copyText(m_editor->copyText()); });
    menu->addAction(QStringLiteral("Export .md…"), this, &AgentsPane::exportFile);
    menu->addAction(QStringLiteral("Show in Finder"), this, [this] {
        // Asks again for the selected file and does nothing if there is none.
        if (const std::optional<AgentFile> item = m_editor->selectedItem())
            m_services.desktop.revealInFileManager(item->url);
    });
}

// Serves both the toolbar's button and the one on the placeholder. If the panel returns no name,
// nothing is created.
void AgentsPane::createNew() {
    const QString title =
        m_editor->kind() == SetupKind::agents ? QStringLiteral("New agent") : QStringLiteral("New command");
    if (const std::optional<QString> name = m_services.panels.askName(this, title, QStringLiteral("Name")))
        m_editor->createNew(*name);
}

void AgentsPane::importFiles() {
    const QStringList chosen = m_services.panels.chooseMarkdownFiles(this);
    // An empty choice, as after cancelling, leaves the editor alone.
    if (!chosen.isEmpty())
        m_editor->importFiles(chosen);
}

void AgentsPane::exportFile() {
    // Read first, because the chooser needs the current file name as its suggestion; without a
    // selected file no chooser opens.
    const std::optional<AgentFile> item = m_editor->selectedItem();
    if (!item)
        return;
    if (const std::optional<QString> path =
            m_services.panels.chooseMarkdownSaveLocation(this, QFileInfo(item->url).fileName()))
        m_editor->exportTo(*path);
}

// Asks before the file goes to the trash, with a title supplied by the editor. The default button
// is -1, the index of neither button, while the question about unsaved changes names its first
// button.
void AgentsPane::askToTrash() {
    const int answer = m_services.prompter.ask(AlertRequest{
        .message = m_editor->trashTitle(),
        .informativeText = QString(),
        .buttons = {QStringLiteral("Move to Trash"), QStringLiteral("Cancel")},
        .defaultButton = -1,
        .cancelButton = 1,
        .warning = true,
    });
    // Only the first button trashes the file; any other answer leaves it in place.
    if (answer == 0)
        m_editor->trashSelected();
}

} // namespace quorvel
