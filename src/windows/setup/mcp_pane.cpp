/*
 * Shows a profile's MCP servers in a list beside the form for the selected one, with a picker for
 * the target above and a status line below. The state lives in one MCPEditor owned by the pane:
 * clicks and selections call its methods, and its signals bring the result back, listChanged to
 * fillList() and stateChanged and editorLoaded to refresh(). Both functions write the list's
 * selection with its signals blocked, so that showing a selection is not taken for the user making
 * one. The builders of the two columns must run before those signals are connected, because they
 * create the widgets that the handlers use. Copying and removing first ask through the prompter.
 */
#include "windows/setup/mcp_pane.h"

#include "platform/prompter.h"
#include "setup/mcp/mcp_editor.h"
#include "setup/mcp/mcp_server_info.h"
#include "ui/badge/symbol_image.h"
#include "ui/segmented_picker/segmented_picker.h"
#include "ui/style/action_text.h"
#include "windows/setup/add_mcp_sheet.h"
#include "windows/setup/empty_pane.h"
#include "windows/setup/mcp_editor_form.h"
#include "windows/setup/pane_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {
namespace {

// One server in the list: a symbol for where it runs, its name and what it starts or where it connects.
QWidget* serverRow(const QString& key, const QJsonValue& server, bool unsaved, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(10);
    auto* icon = new QLabel(row);
    icon->setFixedWidth(20);
    // The network symbol marks a remote server, the terminal symbol any other.
    icon->setPixmap(symbolIcon(isRemoteServer(server) ? QStringLiteral("network") : QStringLiteral("terminal"), 16,
                               setupui::secondaryColor(*icon))
                        .pixmap(16, 16));
    layout->addWidget(icon);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    // A long name is elided rather than cut off by the list's edge.
    auto* name = new setupui::ElidedLabel(key, row);
    name->setObjectName(QStringLiteral("serverName"));
    name->setFont(setupui::scaledFont(1.0, QFont::Medium));
    nameRow->addWidget(name);
    // At most the one server that fillList() compares equal to the editor's unsaved server gets
    // the dot.
    if (unsaved)
        nameRow->addWidget(new setupui::DirtyDot(7, row));
    nameRow->addStretch(1);
    text->addLayout(nameRow);
    auto* subtitle = setupui::pathLabel(serverSubtitle(server), row);
    subtitle->setFont(setupui::scaledFont(0.85));
    text->addWidget(subtitle);
    layout->addLayout(text, 1);
    return row;
}

} // namespace

// The editor is made in the initializer list, since the body reads its target and path and both
// columns connect to it. As a child of the pane it is deleted along with it.
MCPPane::MCPPane(const Profile& profile, const SetupServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_editor(new MCPEditor(profile, services.store, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 10, 14, 10);
    header->setSpacing(10);
    QList<SegmentedPicker::Segment> targets;
    for (MCPTarget target : allMCPTargets())
        targets.append({rawValue(target), QString()});
    m_target = new SegmentedPicker(targets, this);
    m_target->setObjectName(QStringLiteral("target"));
    m_target->setFixedWidth(250);
    // The segments follow the order of allMCPTargets(), so an index means the same target here and
    // in the handler. Setting it before connecting keeps this from counting as a choice by the
    // user.
    m_target->setCurrent(int(allMCPTargets().indexOf(m_editor->target())));
    connect(m_target, &SegmentedPicker::currentChanged, this,
            [this](int index) { m_editor->setTarget(allMCPTargets().at(index)); });
    header->addWidget(m_target);
    m_path = setupui::pathLabel(m_editor->displayPath(), this);
    m_path->setObjectName(QStringLiteral("path"));
    header->addWidget(m_path, 1);
    layout->addLayout(header);
    layout->addWidget(setupui::divider(this));

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    // These two calls set the list, form, scroll area and button members, which have no value
    // before that. The connections, fillList() and refresh() below depend on them.
    split->addWidget(buildListColumn());
    split->addWidget(buildDetail());
    // Extra width goes to the detail side: when the window grows by 100 pixels, the list column
    // keeps its width and the form gains them.
    split->setStretchFactor(1, 1);
    split->setSizes({280, 680});
    layout->addWidget(split, 1);

    m_status = new setupui::StatusLine(QStringLiteral("info.circle"), this);
    layout->addWidget(m_status);

    connect(m_editor, &MCPEditor::listChanged, this, &MCPPane::fillList);
    // Qt runs the slots of one signal in the order they were connected. When a server is loaded,
    // the form is therefore rebuilt first, then refresh() picks the page, and last the scroll
    // position is set for the new content.
    connect(m_editor, &MCPEditor::editorLoaded, m_form, &MCPEditorForm::rebuild);
    connect(m_editor, &MCPEditor::stateChanged, this, &MCPPane::refresh);
    connect(m_editor, &MCPEditor::editorLoaded, this, &MCPPane::refresh);
    connect(m_editor, &MCPEditor::editorLoaded, this, [this] {
        // Another server starts at the top of its form; applying raw JSON to the same one keeps the place.
        if (m_editor->selection() == m_formKey)
            return;
        m_formKey = m_editor->selection();
        m_scroll->verticalScrollBar()->setValue(0);
    });
    // The editor was created before the signals were connected, so the first fill is done by hand.
    fillList();
    refresh();
}

// Defined here, where the types that the header only declares are complete.
MCPPane::~MCPPane() = default;

void MCPPane::setProfile(const Profile& profile) {
    m_editor->setProfile(profile);
}

// While a sheet is open, another call returns that same one. Closing it deletes it and the
// QPointer turns null, so the next call makes a new sheet for the target chosen by then. A caller
// must not keep the returned pointer past the closing.
AddMCPSheet* MCPPane::showAddSheet() {
    if (!m_sheet) {
        m_sheet = new AddMCPSheet(m_editor->target(), this);
        m_sheet->setAttribute(Qt::WA_DeleteOnClose);
        m_sheet->setWindowModality(Qt::WindowModal);
        connect(m_sheet, &AddMCPSheet::picked, m_editor, &MCPEditor::addPreset);
    }
    m_sheet->open();
    return m_sheet;
}

QWidget* MCPPane::buildListColumn() {
    auto* column = new QWidget(this);
    column->setMinimumWidth(250);
    column->setMaximumWidth(340);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 10, 10, 10);
    m_count = new QLabel(column);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setFont(setupui::scaledFont(0.85, QFont::DemiBold));
    QPalette palette = m_count->palette();
    palette.setColor(QPalette::WindowText, setupui::secondaryColor(*m_count));
    m_count->setPalette(palette);
    header->addWidget(m_count);
    header->addStretch(1);
    m_add = new QPushButton(QStringLiteral("Add"), column);
    m_add->setObjectName(QStringLiteral("add"));
    setupui::setSymbol(*m_add, QStringLiteral("plus"), 12);
    connect(m_add, &QPushButton::clicked, this, &MCPPane::showAddSheet);
    header->addWidget(m_add);
    layout->addLayout(header);

    // The order in which pages are added matters: fillList() picks them by number, 0 for the list
    // and 1 for the empty pane.
    m_listStack = new QStackedWidget(column);
    m_list = new QListWidget(m_listStack);
    m_list->setObjectName(QStringLiteral("servers"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Items carry their server's key in UserRole, as their visible part is a separate widget. With
    // nothing selected the editor is told so through an empty optional. The handler is meant for
    // the user's changes; those made by code are blocked in fillList() and refresh().
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = m_list->selectedItems();
        m_editor->select(selected.isEmpty() ? std::nullopt
                                            : std::optional<QString>(selected.first()->data(Qt::UserRole).toString()));
    });
    m_listStack->addWidget(m_list);
    auto* empty = new EmptyPane(QStringLiteral("puzzlepiece.extension"), QStringLiteral("No MCP servers yet"),
                                QStringLiteral("MCP servers give Claude extra tools: files, browsers, databases, "
                                               "GitHub and more."),
                                QStringLiteral("Add a Server"), m_listStack);
    empty->setObjectName(QStringLiteral("emptyList"));
    connect(empty, &EmptyPane::actionTriggered, this, &MCPPane::showAddSheet);
    m_listStack->addWidget(empty);
    layout->addWidget(m_listStack, 1);
    return column;
}

// Creates the editor page and three pages for when no server is selected. refresh() chooses among
// them by pointer, so unlike in the list's stack their order does not matter.
QWidget* MCPPane::buildDetail() {
    m_detailStack = new QStackedWidget(this);
    m_detailStack->setMinimumWidth(460);

    m_editorPage = new QWidget(m_detailStack);
    auto* layout = new QVBoxLayout(m_editorPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_key = new setupui::ElidedLabel(QString(), m_editorPage);
    m_key->setObjectName(QStringLiteral("key"));
    m_key->setFont(setupui::scaledFont(1.25, QFont::Bold));
    // The helper returns the row, to which the buttons below are added in order, and the dot for
    // unsaved changes, which refresh() shows or hides.
    const setupui::EditorHeader parts = setupui::editorHeader(m_key, 8, 16, m_editorPage);
    QHBoxLayout* header = parts.row;
    m_dot = parts.dot;
    m_copy = setupui::menuButton(QStringLiteral("copy"), QStringLiteral("Copy to Profile"),
                                 QStringLiteral("square.and.arrow.up"), m_editorPage);
    // The entries are made each time the menu opens, so they follow the profiles as they are at
    // that moment.
    connect(m_copy->menu(), &QMenu::aboutToShow, this, &MCPPane::fillCopyMenu);
    header->addWidget(m_copy);
    auto* remove = setupui::symbolButton(QStringLiteral("remove"), QStringLiteral("trash"),
                                         QStringLiteral("Remove server"), m_editorPage);
    connect(remove, &QToolButton::clicked, this, &MCPPane::askToRemove);
    header->addWidget(remove);
    m_revert = setupui::revertButton(m_editorPage);
    connect(m_revert, &QPushButton::clicked, m_editor, &MCPEditor::revert);
    header->addWidget(m_revert);
    m_save = setupui::saveButton(m_editorPage);
    connect(m_save, &QPushButton::clicked, m_editor, &MCPEditor::save);
    header->addWidget(m_save);
    layout->addLayout(header);
    layout->addWidget(setupui::divider(m_editorPage));
    m_scroll = new QScrollArea(m_editorPage);
    m_scroll->setObjectName(QStringLiteral("formScroll"));
    // Lets the form follow the width of the view and grow or shrink in height after a rebuild;
    // otherwise it would keep the size it had.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The form refers to the pane's editor and has none of its own, so both work on the same
    // state. The scroll area takes ownership of the form.
    m_form = new MCPEditorForm(*m_editor, m_scroll);
    m_scroll->setWidget(m_form);
    layout->addWidget(m_scroll, 1);
    m_detailStack->addWidget(m_editorPage);

    m_pickPage = new EmptyPane(QStringLiteral("slider.horizontal.3"), QStringLiteral("Pick a server"),
                               QStringLiteral("Select a server on the left to edit its command, arguments and "
                                              "environment variables."),
                               std::nullopt, m_detailStack);
    m_pickPage->setObjectName(QStringLiteral("pickServer"));
    m_detailStack->addWidget(m_pickPage);
    m_startPage = new EmptyPane(QStringLiteral("hand.point.left"), QStringLiteral("Start with a preset"),
                                QStringLiteral("Add Filesystem, Playwright, GitHub and more in two clicks, then "
                                               "adjust the details here."),
                                std::nullopt, m_detailStack);
    m_startPage->setObjectName(QStringLiteral("startWithPreset"));
    m_detailStack->addWidget(m_startPage);
    // A file that can't be read is never written from here, so nothing invites adding to it; the status line says why.
    m_unreadablePage = new EmptyPane(
        QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Can't read this file"),
        QStringLiteral("Its servers can't be listed, and none can be added to it here."), std::nullopt, m_detailStack);
    m_unreadablePage->setObjectName(QStringLiteral("unreadable"));
    m_detailStack->addWidget(m_unreadablePage);
    return m_detailStack;
}

// Makes all rows anew from the editor. Without the blocker, clearing a list with a selected row
// would report an empty selection, and the handler would deselect the server in the editor while
// its list is being shown.
void MCPPane::fillList() {
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    const QStringList names = m_editor->listedNames();
    for (const QString& key : names) {
        auto* item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, key);
        // The row is created under the list, and setItemWidget() hands it over, so the next
        // clear() removes it together with its item.
        QWidget* row = serverRow(key, m_editor->listedServer(key), key == m_editor->unsavedServer(), m_list);
        // As wide as the list, whatever the subtitle's length: the subtitle is elided, never scrolled to.
        item->setSizeHint(QSize(0, row->sizeHint().height()));
        m_list->setItemWidget(item, row);
        // An empty optional equals no key, not even an empty one, so without a selection no row is
        // marked.
        if (key == m_editor->selection())
            item->setSelected(true);
    }
    // The empty pane invites adding a server, so it shows only when the file could be read and has
    // no names to list. For an unreadable file the bare list stays.
    m_listStack->setCurrentIndex(names.isEmpty() && !m_editor->unreadable() ? 1 : 0);
    const qsizetype n = names.size();
    // Gives "0 servers", "1 server" and "2 servers".
    m_count->setText(QStringLiteral("%1 server%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")));
}

// Derives everything it shows from the editor, so it can run at any time after construction and
// more than once for one change.
void MCPPane::refresh() {
    m_path->setFullText(m_editor->displayPath());
    const std::optional<QString> selection = m_editor->selection();
    {
        // Sets the highlight to the editor's selection. Without the blocker each change would call
        // select() from inside the refresh. The braces end the blocking as soon as the rows are
        // done.
        const QSignalBlocker blocker(m_list);
        for (int i = 0; i < m_list->count(); ++i)
            m_list->item(i)->setSelected(m_list->item(i)->data(Qt::UserRole).toString() == selection);
    }
    // The order decides: a selected server shows the form even if the file is unreadable, and the
    // start page is only for a readable file without servers.
    if (selection)
        m_detailStack->setCurrentWidget(m_editorPage);
    else if (m_editor->unreadable())
        m_detailStack->setCurrentWidget(m_unreadablePage);
    else
        m_detailStack->setCurrentWidget(m_editor->serverNames().isEmpty() ? m_startPage : m_pickPage);
    // Adding is off for an unreadable file, in line with the page shown for it.
    m_add->setEnabled(!m_editor->unreadable());
    m_key->setFullText(selection.value_or(QString()));
    m_dot->setVisible(m_editor->isDirty());
    m_copy->setEnabled(m_editor->canCopy());
    m_revert->setEnabled(m_editor->isDirty());
    m_save->setEnabled(m_editor->canSave());
    m_status->setMessage(m_editor->message());
}

// Runs just before the menu opens. Without clear(), every opening would add the same entries
// again.
void MCPPane::fillCopyMenu() {
    QMenu* menu = m_copy->menu();
    menu->clear();
    const QList<Profile> others = m_editor->otherProfiles();
    // The handlers capture profiles by value, because the list made here is gone by the time an
    // entry is clicked.
    for (const Profile& other : others)
        menu->addAction(actionText(QStringLiteral("Copy to %1").arg(other.name)), this,
                        [this, other] { askToCopy({other}); });
    // With a single other profile this entry would do the same as the one above it. With two, the
    // menu has two entries, a separator and then this one.
    if (others.size() >= 2) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Copy to All Other Profiles"), this, [this, others] { askToCopy(others); });
    }
}

// The editor learns the targets first, since copyTitle() and performCopy() take no arguments and
// depend on the request. Either way out then calls performCopy() or cancelCopy(), so no request is
// left open.
void MCPPane::askToCopy(const QList<Profile>& to) {
    m_editor->requestCopy(to);
    // The answer is an index into the buttons: 0 is Copy and 1 is Cancel. Anything but 0 cancels.
    const int answer = m_services.prompter.ask(AlertRequest{
        .message = m_editor->copyTitle(),
        .informativeText = QStringLiteral("A server with the same name there is replaced. Environment values and "
                                          "headers, including keys and tokens, are copied too, so only copy to "
                                          "profiles you trust."),
        .buttons = {QStringLiteral("Copy"), QStringLiteral("Cancel")},
        .defaultButton = 0,
        .cancelButton = 1,
    });
    if (answer == 0)
        m_editor->performCopy();
    else
        m_editor->cancelCopy();
}

void MCPPane::askToRemove() {
    // The default of -1 matches neither button, while the copy question names its first button.
    const int answer = m_services.prompter.ask(AlertRequest{
        .message = m_editor->removeTitle(),
        .informativeText = QStringLiteral("The file's first version is kept next to it as a .quorvel-bak backup."),
        .buttons = {QStringLiteral("Remove"), QStringLiteral("Cancel")},
        .defaultButton = -1,
        .cancelButton = 1,
        .warning = true,
    });
    // Any other answer changes nothing. Unlike with copying there is nothing to cancel, as the
    // editor was only asked for the title.
    if (answer == 0)
        m_editor->removeSelected();
}

} // namespace quorvel
