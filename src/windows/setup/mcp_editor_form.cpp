/*
 * Builds the widgets that edit one MCP server and keeps them in step with an MCPEditor, which
 * holds the state. Typing goes from a field into the editor, and the editor's stateChanged signal
 * runs refresh(), which updates warnings, masking, the raw JSON and the check box in place and
 * leaves the text of the other fields alone. A change in which widgets exist, such as another type
 * or an added or removed row, goes through rebuild(), which replaces the whole content widget and
 * ends in refresh(). The section builders register the fields that refresh() later walks, so the
 * two must agree on them.
 */
#include "windows/setup/mcp_editor_form.h"

#include "ui/badge/symbol_image.h"
#include "ui/segmented_picker/segmented_picker.h"
#include "ui/style/plain_text.h"
#include "windows/setup/exact_text_edit.h"
#include "windows/setup/pane_parts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {
namespace {

// What differs between the three lists of rows. Without hasValue a row has one field and the
// section has no "Show values" box. The name is a prefix for object names: "env" gives envReveal,
// envEmpty, envAdd and envRow.
struct RowSettings {
    QString namePlaceholder;
    bool hasValue;
    QString empty;
    QString add;
    QString name; // for object names
};

// The headers case leaves the switch for the return at the end, so the function returns a value on
// every path. With no default label, a compiler can still warn about a list that has no case.
RowSettings settingsOf(MCPEditor::RowList list) {
    switch (list) {
    case MCPEditor::RowList::args:
        return {QStringLiteral("argument"), false, QStringLiteral("No arguments"), QStringLiteral("Add Argument"),
                QStringLiteral("args")};
    case MCPEditor::RowList::env:
        return {QStringLiteral("NAME"), true, QStringLiteral("No environment variables"),
                QStringLiteral("Add Variable"), QStringLiteral("env")};
    case MCPEditor::RowList::headers:
        break;
    }
    return {QStringLiteral("Header"), true, QStringLiteral("No headers"), QStringLiteral("Add Header"),
            QStringLiteral("headers")};
}

// Callers listen to textEdited, which Qt emits for the user's edits only, so text set by code is
// not written back to the editor.
QLineEdit* monospaceField(const QString& text, const QString& placeholder, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setPlaceholderText(placeholder);
    field->setFont(setupui::scaledFont(1.0, QFont::Normal, true));
    return field;
}

// The box gets no title of its own; a section that has one puts heading() above the frame.
QGroupBox* section(const QString& objectName, QWidget* parent) {
    auto* box = new QGroupBox(parent);
    box->setObjectName(objectName);
    return box;
}

// The title above a section.
QLabel* heading(const QString& title, QWidget* parent) {
    auto* label = new QLabel(title, parent);
    label->setFont(setupui::scaledFont(0.9, QFont::DemiBold));
    return label;
}

} // namespace

// The form keeps only a reference, so the editor must stay alive for as long as the form is used.
MCPEditorForm::MCPEditorForm(MCPEditor& editor, QWidget* parent) : QWidget(parent), m_editor(editor) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_editor, &MCPEditor::stateChanged, this, &MCPEditorForm::refresh);
    rebuild();
}

// Reads everything again from the editor. The focus and cursor of the old fields are lost, which
// is why plain typing does not come through here. Whether the raw JSON is open survives, as
// m_rawExpanded belongs to the form and not to the content.
void MCPEditorForm::rebuild() {
    // The old content may hold the button whose click asked for this, so it goes once the click is over.
    if (m_content) {
        // The deletion waits for the event loop, so for a moment the old and the new content are
        // both in m_layout. A hidden widget takes no room there.
        m_content->hide();
        m_content->deleteLater();
    }
    // The old fields are still alive at this point, so their QPointers are not null yet. Without
    // clearing, refresh() would go on updating them and the lists would grow with every rebuild.
    m_valueFields.clear();
    m_revealToggles.clear();
    // refreshProblems() does nothing when the warnings equal the ones shown last. The new box
    // starts empty, so with the old list remembered, a warning that holds both before and after
    // the rebuild would be missing from it.
    m_shownProblems.clear();

    // Must be set before the section builders run, as they use m_content as the parent of what
    // they make.
    m_content = new QWidget(this);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(14);
    layout->addWidget(identitySection());

    using List = MCPEditor::RowList;
    // A stdio server gets a command, arguments and environment variables; any other kind gets a
    // URL and headers.
    if (m_editor.draft().kind == MCPDraft::Kind::stdio) {
        auto* command = monospaceField(m_editor.draft().command, QStringLiteral("npx"), m_content);
        command->setObjectName(QStringLiteral("command"));
        connect(command, &QLineEdit::textEdited, this,
                [this](const QString& text) { m_editor.updateDraft([&](MCPDraft& d) { d.command = text; }); });
        // Built first and handed to rowsSection() as its top widget, so the command sits in the
        // same box as its arguments, above them. Adding it to that box's layout also makes the box
        // its parent.
        auto* commandRow = new QWidget(m_content);
        auto* commandForm = new QFormLayout(commandRow);
        commandForm->setContentsMargins(0, 0, 0, 0);
        commandForm->addRow(QStringLiteral("Command"), command);
        layout->addWidget(rowsSection(List::args, QStringLiteral("Command & arguments"),
                                      QStringLiteral("Arguments are passed in order. Example: -y then "
                                                     "@playwright/mcp@latest."),
                                      commandRow));
        layout->addWidget(rowsSection(List::env, QStringLiteral("Environment variables"),
                                      QStringLiteral("Servers take their usernames, passwords, tokens, database URLs "
                                                     "and ports from here, for example DATABASE_URL, API_KEY or PORT. "
                                                     "Check the server's own README for the names it expects."),
                                      nullptr));
    } else {
        // Headed like the other sections, with the title above the box rather than in its frame.
        auto* wrapper = new QWidget(m_content);
        auto* outer = new QVBoxLayout(wrapper);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(4);
        outer->addWidget(heading(QStringLiteral("Connection"), wrapper));
        auto* connection = section(QStringLiteral("connection"), wrapper);
        outer->addWidget(connection);
        auto* form = new QFormLayout(connection);
        auto* url = monospaceField(m_editor.draft().url, QStringLiteral("https://mcp.example.com/mcp"), connection);
        url->setObjectName(QStringLiteral("url"));
        connect(url, &QLineEdit::textEdited, this,
                [this](const QString& text) { m_editor.updateDraft([&](MCPDraft& d) { d.url = text; }); });
        form->addRow(QStringLiteral("URL"), url);
        layout->addWidget(wrapper);
        layout->addWidget(rowsSection(List::headers, QStringLiteral("Headers"),
                                      QStringLiteral("For sign-in add Authorization with the value Bearer <your "
                                                     "token>, or whatever header the service asks for."),
                                      nullptr));
    }

    // Stays empty and hidden here; refreshProblems() fills it and decides whether it shows.
    m_problems = section(QStringLiteral("problems"), m_content);
    m_problemsLayout = new QVBoxLayout(m_problems);
    m_problems->hide();
    layout->addWidget(m_problems);
    layout->addWidget(rawSection());
    // Read once for each build; refresh() does not touch this label.
    auto* footer = setupui::captionLabel(m_editor.footer(), m_content);
    footer->setObjectName(QStringLiteral("footer"));
    layout->addWidget(footer);
    layout->addStretch(1);

    m_layout->addWidget(m_content);
    // On a later rebuild the form is already on screen, and a widget made under a visible parent
    // starts out hidden.
    m_content->show();
    // Comes last because it needs the widgets made above. Value fields are created with readable
    // text, and this call turns those that the editor masks into password fields before control
    // returns to the event loop.
    refresh();
}

QWidget* MCPEditorForm::identitySection() {
    auto* box = section(QStringLiteral("identity"), m_content);
    auto* form = new QFormLayout(box);
    auto* name = new QLineEdit(m_editor.name(), box);
    name->setObjectName(QStringLiteral("name"));
    connect(name, &QLineEdit::textEdited, &m_editor, &MCPEditor::setName);
    form->addRow(QStringLiteral("Name"), name);

    // Starts empty; refresh() sets the text and decides whether the label shows.
    m_nameProblem = plainLabel(QString(), box);
    m_nameProblem->setObjectName(QStringLiteral("nameProblem"));
    m_nameProblem->setFont(setupui::scaledFont(0.85));
    QPalette palette = m_nameProblem->palette();
    palette.setColor(QPalette::WindowText, setupui::warningText(*m_nameProblem));
    m_nameProblem->setPalette(palette);
    form->addRow(QString(), m_nameProblem);

    QList<SegmentedPicker::Segment> segments;
    // Segments are added in the order of this list, so a segment's index is also the index of its
    // kind. The handler below captures a copy, because it runs long after this function has
    // returned.
    const QList<MCPDraft::Kind> kinds = m_editor.kindChoices();
    for (MCPDraft::Kind kind : kinds)
        segments.append({rawValue(kind), QString()});
    auto* type = new SegmentedPicker(segments, box);
    type->setObjectName(QStringLiteral("type"));
    // Set before the signal is connected, so showing the current kind cannot start another rebuild
    // in the middle of this one. A kind missing from the choices gives -1.
    type->setCurrent(int(kinds.indexOf(m_editor.draft().kind)));
    // The draft changes first, since rebuild() reads the kind from it to choose the sections and
    // the banner.
    connect(type, &SegmentedPicker::currentChanged, this, [this, kinds](int index) {
        m_editor.updateDraft([&](MCPDraft& d) { d.kind = kinds.at(index); });
        rebuild();
    });
    form->addRow(QStringLiteral("Type"), type);

    auto* banner = setupui::captionLabel(
        m_editor.draft().kind == MCPDraft::Kind::stdio
            ? QStringLiteral("Runs on this Mac: Quorvel's Claude starts the command below and talks to it.")
            : QStringLiteral("Hosted elsewhere: Claude connects to the URL below over the internet."),
        box);
    banner->setObjectName(QStringLiteral("banner"));
    form->addRow(QString(), banner);
    return box;
}

// Puts the title and the optional check box above a box that holds, from top to bottom, the
// optional top widget, the rows or a note that there are none, and the add button. The footer goes
// below the box.
QWidget* MCPEditorForm::rowsSection(MCPEditor::RowList list, const QString& title, const QString& footer,
                                    QWidget* top) {
    const RowSettings settings = settingsOf(list);
    auto* wrapper = new QWidget(m_content);
    auto* outer = new QVBoxLayout(wrapper);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);

    auto* headerRow = new QHBoxLayout;
    headerRow->addWidget(heading(title, wrapper));
    headerRow->addStretch(1);
    if (settings.hasValue) {
        auto* reveal = new QCheckBox(QStringLiteral("Show values"), wrapper);
        reveal->setObjectName(settings.name + QStringLiteral("Reveal"));
        // The choice lives in the editor, so it outlasts a rebuild. It is set before connecting,
        // so building the box does not report a change.
        reveal->setChecked(m_editor.reveal());
        connect(reveal, &QCheckBox::toggled, &m_editor, &MCPEditor::setReveal);
        m_revealToggles.append(reveal);
        headerRow->addWidget(reveal);
    }
    outer->addLayout(headerRow);

    auto* box = section(settings.name, wrapper);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(6);
    if (top)
        layout->addWidget(top);
    const QList<MCPRow>& rows = m_editor.rows(list);
    if (rows.isEmpty()) {
        auto* empty = setupui::captionLabel(settings.empty, box);
        empty->setObjectName(settings.name + QStringLiteral("Empty"));
        layout->addWidget(empty);
    }
    for (const MCPRow& row : rows)
        layout->addWidget(keyValueRow(list, row));
    auto* add = new QPushButton(settings.add, box);
    add->setObjectName(settings.name + QStringLiteral("Add"));
    add->setFlat(true);
    setupui::setSymbol(*add, QStringLiteral("plus"), 14);
    // The name is captured by value, as settings is gone once this function returns. The button
    // that was clicked belongs to the content that rebuild() replaces; it stays alive until the
    // handler ends only because that deletion is deferred.
    connect(add, &QPushButton::clicked, this, [this, list, name = settings.name] {
        m_editor.addRow(list);
        rebuild();
        // The new row is the one the user is about to fill in.
        const QList<QWidget*> rows = m_content->findChildren<QWidget*>(name + QStringLiteral("Row"));
        // The search starts at the new m_content, so rows of the old content that still wait for
        // deletion are not found. Rows are created in list order, which makes the last one found
        // the bottom one, and keyValueRow() gives every row a field named "a".
        if (!rows.isEmpty())
            rows.last()->findChild<QLineEdit*>(QStringLiteral("a"))->setFocus();
    });
    layout->addWidget(add, 0, Qt::AlignLeft);
    outer->addWidget(box);
    outer->addWidget(setupui::captionLabel(footer, wrapper));
    return wrapper;
}

QWidget* MCPEditorForm::keyValueRow(MCPEditor::RowList list, const MCPRow& row) {
    const RowSettings settings = settingsOf(list);
    auto* widget = new QWidget(m_content);
    widget->setObjectName(settings.name + QStringLiteral("Row"));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The handlers keep the id and not the row, because the reference points into data of the
    // editor that may change before the user types or clicks.
    const QUuid id = row.id;

    auto* name = monospaceField(row.a, settings.namePlaceholder, widget);
    name->setObjectName(QStringLiteral("a"));
    connect(name, &QLineEdit::textEdited, this,
            [this, list, id](const QString& text) { m_editor.setRowName(list, id, text); });
    // An argument's only field takes the whole width. Beside a value, the name is capped at 190
    // pixels and the value gets the rest.
    layout->addWidget(name, settings.hasValue ? 0 : 1);
    if (settings.hasValue) {
        name->setMaximumWidth(190);
        auto* value = monospaceField(row.b, QStringLiteral("value"), widget);
        value->setObjectName(QStringLiteral("b"));
        connect(value, &QLineEdit::textEdited, this,
                [this, list, id](const QString& text) { m_editor.setRowValue(list, id, text); });
        // refresh() uses the list and the id to find the row's current name, which decides whether
        // this field is masked.
        m_valueFields.append({list, id, value});
        layout->addWidget(value, 1);
    }
    auto* remove = new QToolButton(widget);
    remove->setObjectName(QStringLiteral("remove"));
    remove->setAutoRaise(true);
    remove->setIcon(symbolIcon(QStringLiteral("minus.circle.fill"), 16, setupui::secondaryColor(*remove)));
    // The row must leave the editor before rebuild() reads the rows again.
    connect(remove, &QToolButton::clicked, this, [this, list, id] {
        m_editor.removeRow(list, id);
        rebuild();
    });
    layout->addWidget(remove);
    return widget;
}

QWidget* MCPEditorForm::rawSection() {
    auto* box = section(QStringLiteral("raw"), m_content);
    auto* layout = new QVBoxLayout(box);
    auto* toggle = new QToolButton(box);
    toggle->setObjectName(QStringLiteral("rawToggle"));
    toggle->setText(QStringLiteral("Raw JSON (advanced)"));
    toggle->setCheckable(true);
    // The toggled signal is not connected yet, so the arrow here and the body's visibility further
    // down are set by hand from the same flag.
    toggle->setChecked(m_rawExpanded);
    toggle->setAutoRaise(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(m_rawExpanded ? Qt::DownArrow : Qt::RightArrow);
    layout->addWidget(toggle, 0, Qt::AlignLeft);

    auto* body = new QWidget(box);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_raw = new ExactTextEdit(body);
    // Filled before textChanged is connected. That signal also fires for text set by code, so the
    // other order could report the first text as an edit.
    m_raw->showText(m_editor.rawText());
    m_raw->setObjectName(QStringLiteral("rawText"));
    m_raw->setFont(setupui::scaledFont(0.85, QFont::Normal, true));
    m_raw->setFixedHeight(130);
    connect(m_raw, &QPlainTextEdit::textChanged, this, [this] { m_editor.setRawText(m_raw->text()); });
    bodyLayout->addWidget(m_raw);
    auto* row = new QHBoxLayout;
    m_rawError = plainLabel(QString(), body);
    m_rawError->setObjectName(QStringLiteral("rawError"));
    m_rawError->setWordWrap(true);
    m_rawError->setFont(setupui::scaledFont(0.85));
    QPalette palette = m_rawError->palette();
    palette.setColor(QPalette::WindowText, setupui::warningText(*m_rawError));
    m_rawError->setPalette(palette);
    row->addWidget(m_rawError, 1);
    auto* apply = new QPushButton(QStringLiteral("Apply JSON"), body);
    apply->setObjectName(QStringLiteral("applyJSON"));
    // Only asks the editor to apply the text; refresh() shows what rawError() returns.
    connect(apply, &QPushButton::clicked, this, [this] { m_editor.applyRawJSON(); });
    // At its own width even while there is no error beside it.
    row->addWidget(apply, 0, Qt::AlignRight | Qt::AlignTop);
    bodyLayout->addLayout(row);
    body->setVisible(m_rawExpanded);
    layout->addWidget(body);

    // Opening or closing needs no rebuild; the flag is stored so that the next one starts in the
    // same state. The captured pointers hold because both widgets belong to the same box.
    connect(toggle, &QToolButton::toggled, this, [this, toggle, body](bool on) {
        m_rawExpanded = on;
        toggle->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        body->setVisible(on);
    });
    return box;
}

// Updates the existing widgets without writing to the name, command, URL or row fields, so the
// cursor stays where the user is typing.
void MCPEditorForm::refresh() {
    if (!m_content)
        return;
    const std::optional<QString> problem = m_editor.nameProblem();
    m_nameProblem->setText(problem.value_or(QString()));
    // A problem with the name shows only once there are unsaved changes; until then its text is
    // set but hidden.
    m_nameProblem->setVisible(problem && m_editor.isDirty());
    // Only a box that differs is changed. Its toggled signal then calls setReveal() with the value
    // the editor already has.
    for (const QPointer<QCheckBox>& toggle : m_revealToggles)
        if (toggle && toggle->isChecked() != m_editor.reveal())
            toggle->setChecked(m_editor.reveal());
    // The name is looked up on each refresh because masking depends on it and the user may have
    // just edited it. A row that the editor no longer has leaves the name empty.
    for (const ValueField& value : m_valueFields) {
        if (!value.field)
            continue;
        QString name;
        for (const MCPRow& row : m_editor.rows(value.list))
            if (row.id == value.row)
                name = row.a;
        value.field->setEchoMode(m_editor.masks(value.list, name) ? QLineEdit::Password : QLineEdit::Normal);
    }
    if (m_raw)
        m_raw->showText(m_editor.rawText());
    if (m_rawError) {
        m_rawError->setText(m_editor.rawError().value_or(QString()));
        m_rawError->setVisible(m_editor.rawError().has_value());
    }
    refreshProblems();
}

// The labels are made anew only when the list of warnings differs in content or order, so a
// refresh that leaves the warnings as they were creates no widgets.
void MCPEditorForm::refreshProblems() {
    const QStringList problems = m_editor.problems();
    if (problems == m_shownProblems)
        return;
    m_shownProblems = problems;
    // Without this the new labels would be added below the old ones.
    setupui::clearLayout(*m_problemsLayout);
    for (const QString& problem : problems)
        m_problemsLayout->addWidget(setupui::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), problem,
                                                         setupui::warningText(*m_problems), m_problems));
    m_problems->setVisible(!problems.isEmpty());
}

} // namespace quorvel
