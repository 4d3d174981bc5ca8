/*
 * Builds the form sections in which a profile is edited or described: appearance, folders,
 * behavior and git identity. Edits go to the model as they are made, and refresh() brings the
 * model's values back into the same widgets. The two directions must not feed each other, so the
 * connections use signals that only the user's input causes where Qt has them; the pickers are
 * blocked during a refresh, and the notes are compared with the stored ones. The widgets hold no
 * profile data until the first refresh().
 */
#include "windows/profile_page/sections/settings_sections.h"

#include "platform/number_format.h"
#include "profiles/app_paths.h"
#include "ui/badge/color_picker9.h"
#include "ui/badge/symbol_picker.h"
#include "ui/style/elided_label.h"
#include "ui/style/text_colours.h"
#include "ui/style/window_style.h"
#include "windows/profile_page/profile_page_model.h"
#include "windows/profile_page/sections/page_form.h"

#include <QAbstractTextDocumentLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quorvel {
namespace {

constexpr int styleSwitchWidth = 280;
constexpr int notesMaxLines = 4;

const QString badgeCaption = QStringLiteral("Dock and ⌘-Tab show your badge: a colored hat with your symbol or "
                                            "initial. Also used inside Quorvel and in the menu bar.");
const QString claudeCaption = QStringLiteral("Dock and ⌘-Tab show Claude's own icon with the name above as the "
                                             "label. Switch to Quorvel badge to pick a color and symbol.");

} // namespace

AppearanceSection::AppearanceSection(ProfilePageModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("appearanceSection"));
    QVBoxLayout* content = page_form::section(*this, QStringLiteral("Appearance"));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(QStringLiteral("Name"));
    content->addWidget(page_form::labelledRow(QStringLiteral("Name"), m_name, this));

    auto* styleSwitch = new QWidget(this);
    // Fixed before the row is made, because labelledRow looks at the width limits to decide
    // whether the content stretches.
    styleSwitch->setFixedWidth(styleSwitchWidth);
    auto* switchLayout = new QHBoxLayout(styleSwitch);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->setSpacing(0);
    // A button group is exclusive unless told otherwise, so checking one style unchecks the other.
    m_style = new QButtonGroup(this);
    for (const DockIconStyle style : allDockIconStyles()) {
        auto* choice = new QPushButton(styleLabel(style), styleSwitch);
        choice->setObjectName(QStringLiteral("dockIcon:") + styleName(style));
        choice->setCheckable(true);
        choice->setAutoDefault(false);
        // The style's number serves as the button's id: a click casts it back to the style, and
        // refresh() finds the button to check by it.
        m_style->addButton(choice, static_cast<int>(style));
        switchLayout->addWidget(choice);
    }
    content->addWidget(page_form::labelledRow(QStringLiteral("Dock icon"), styleSwitch, this));

    // The colour here, like the "?" and the empty symbol below, only fills the picker until
    // refresh() sets the profile's own.
    m_color = new ColorPicker9(ProfileColor::orange, this);
    m_colorRow = page_form::labelledRow(QStringLiteral("Color"), m_color, this);
    content->addWidget(m_colorRow);
    // Columns a little closer than the sheets', so that all ten fit beside the row's label in the page's column.
    m_symbol = new SymbolPicker(QString(), ProfileColor::orange, QStringLiteral("?"),
                                GridColumns{.count = 10, .width = 32, .spacing = 6}, this);
    m_symbolRow = page_form::labelledRow(QStringLiteral("Icon"), m_symbol, this, true);
    content->addWidget(m_symbolRow);

    m_caption = page_form::caption({}, this);
    m_caption->setObjectName(QStringLiteral("dockIconCaption"));
    content->addWidget(m_caption);

    m_runningHint = new QWidget(this);
    m_runningHint->setObjectName(QStringLiteral("runningIconHint"));
    auto* hint = new QVBoxLayout(m_runningHint);
    hint->setContentsMargins(0, 0, 0, 0);
    QLabel* hintText = page_form::caption(QStringLiteral("This profile is running. If its Dock icon doesn't change by "
                                                         "itself, use Restart below; macOS keeps a running app's icon "
                                                         "until it restarts."),
                                          m_runningHint);
    // The readable warning colour is worked out from the palette the label already has, then set
    // as its text colour only.
    QPalette orange = hintText->palette();
    orange.setColor(QPalette::WindowText, text_colours::warningText(orange));
    hintText->setPalette(orange);
    hint->addWidget(hintText);
    QPushButton* restart = page_form::symbolButton(QStringLiteral("Restart to Apply the New Icon"), {},
                                                   QStringLiteral("restartToApplyIconButton"), m_runningHint);
    QFont small = restart->font();
    // Scales in fractions of a point, so a 13 point font becomes 11.05 and is not cut to a whole
    // number.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    restart->setFont(small);
    hint->addWidget(restart, 0, Qt::AlignLeft);
    content->addWidget(m_runningHint);

    // textEdited and idClicked come from the user alone; setText and setChecked in refresh() do
    // not cause them. The pickers' selectionChanged has no such limit, which is why refresh()
    // blocks it.
    connect(m_name, &QLineEdit::textEdited, &m_model, &ProfilePageModel::setName);
    connect(m_style, &QButtonGroup::idClicked, &m_model,
            [this](int id) { m_model.setDockIcon(static_cast<DockIconStyle>(id)); });
    connect(m_color, &ColorPicker9::selectionChanged, &m_model, &ProfilePageModel::setColor);
    connect(m_symbol, &SymbolPicker::selectionChanged, &m_model, &ProfilePageModel::setSymbol);
    connect(restart, &QPushButton::clicked, &m_model, &ProfilePageModel::restart);
}

// Runs after edits made in this section as well, so it has to leave the field being typed in
// undisturbed. Without a profile it changes nothing.
void AppearanceSection::refresh() {
    const std::optional<Profile> profile = m_model.profile();
    if (!profile)
        return;
    page_form::setTextIfDifferent(*m_name, profile->name);
    // The button is used unchecked, so allDockIconStyles() has to list each style that a profile
    // can hold.
    m_style->button(static_cast<int>(profile->dockIcon))->setChecked(true);
    const bool badge = profile->dockIcon == DockIconStyle::badge;
    // Colour and symbol belong to the badge style only. If the focus is in a row that goes, the
    // section takes it.
    page_form::setVisibleKeepingFocus(*m_colorRow, badge, *this);
    page_form::setVisibleKeepingFocus(*m_symbolRow, badge, *this);
    {
        // The pickers announce every change of their selection; one that comes from the store is no edit.
        const QSignalBlocker colorBlocker(m_color);
        // Both blockers last to the closing brace. Without them, setting the profile's colour
        // would call setColor on the model from within a refresh.
        const QSignalBlocker symbolBlocker(m_symbol);
        m_color->setSelection(profile->color);
        // The symbol picker is also given the colour and the initial, so a change of name or
        // colour reaches it here too.
        m_symbol->setColor(profile->color);
        m_symbol->setInitial(profileInitial(profile->name));
        m_symbol->setSelection(profile->symbol);
    }
    m_caption->setText(badge ? badgeCaption : claudeCaption);
    // Depends on the running state alone: the hint is there as long as the profile runs, whether
    // or not the icon was changed.
    page_form::setVisibleKeepingFocus(*m_runningHint, m_model.isRunning(), *this);
}

FoldersSection::FoldersSection(ProfilePageModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("foldersSection"));
    QVBoxLayout* content = page_form::section(*this, QStringLiteral("Isolation — private to this profile"));
    // The box inside the section, kept because addRow makes the rows its children and adds them to
    // its layout. It must be set before the first addRow.
    m_content = content->parentWidget();
    m_desktop = addRow(QStringLiteral("Claude Desktop"),
                       QStringLiteral("Sign-in, chats, projects, cookies, MCP connectors, storage"),
                       QStringLiteral("desktopFolder"));
    m_code = addRow(QStringLiteral("Claude Code"),
                    QStringLiteral("Agents, skills, memory, history, settings, login (CLAUDE_CONFIG_DIR)"),
                    QStringLiteral("codeFolder"));
}

// Builds a heading with the size at its right, then the caption and the path. The given name marks
// the row and, with an ending, its labels: "desktopFolder" leads to "desktopFolderSize" and
// "desktopFolderPath". Only those two labels are returned, as the rest of the row never changes.
FoldersSection::Row FoldersSection::addRow(const QString& title, const QString& caption, const QString& name) {
    auto* row = new QWidget(m_content);
    row->setObjectName(name);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(3);
    auto* top = new QHBoxLayout;
    auto* heading = new QLabel(title, row);
    QFont medium = heading->font();
    medium.setWeight(QFont::Medium);
    heading->setFont(medium);
    top->addWidget(heading);
    top->addStretch(1);
    auto* size = new QLabel(row);
    size->setObjectName(name + QStringLiteral("Size"));
    QPalette faded = size->palette();
    faded.setColor(QPalette::WindowText, window_style::secondary(size->palette()));
    size->setPalette(faded);
    top->addWidget(size);
    column->addLayout(top);
    column->addWidget(page_form::caption(caption, row));
    // Cut in the middle, so that both the start of a long path and its last folder stay readable.
    auto* path = new ElidedLabel(row, Qt::ElideMiddle);
    path->setObjectName(name + QStringLiteral("Path"));
    QFont mono = window_style::caption(row->font());
    // Only the family is replaced; the caption's size stays.
    mono.setFamily(page_form::monospaceFamily());
    path->setFont(mono);
    window_style::setSecondary(path);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(path);
    m_content->layout()->addWidget(row);
    return {size, path};
}

// No value shows as "…", which keeps a size that is not known apart from a folder of zero bytes.
QString FoldersSection::sizeText(const std::optional<qint64>& bytes) {
    return bytes ? format::byteCount(*bytes) : QStringLiteral("…");
}

// The paths come from the profile, the sizes from the model, which may have none yet; the row then
// shows its path beside "…".
void FoldersSection::refresh() {
    const std::optional<Profile> profile = m_model.profile();
    if (!profile)
        return;
    m_desktop.size->setText(sizeText(m_model.desktopSize()));
    m_desktop.path->setFullText(paths::homeRelative(profile->desktopDir));
    m_code.size->setText(sizeText(m_model.codeSize()));
    m_code.path->setFullText(paths::homeRelative(profile->codeDir));
}

BehaviorSection::BehaviorSection(ProfilePageModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("behaviorSection"));
    QVBoxLayout* content = page_form::section(*this, QStringLiteral("Behavior"));
    m_openAtStart = new QCheckBox(QStringLiteral("Open when Quorvel starts"), this);
    m_openAtStart->setObjectName(QStringLiteral("openAtStartToggle"));
    content->addWidget(m_openAtStart);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("notesField"));
    m_notes->setPlaceholderText(QStringLiteral("Notes"));
    // Tab goes on to the next field instead of typing a tab into the notes.
    m_notes->setTabChangesFocus(true);
    // The text wraps, and a bar at the bottom would take height that fitNotes does not count.
    m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->addWidget(page_form::labelledRow(QStringLiteral("Notes"), m_notes, this, true));

    // Wrapping changes with the width as well as with the text.
    connect(m_notes->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &BehaviorSection::fitNotes);
    // clicked, unlike toggled, is not emitted by the setChecked in refresh().
    connect(m_openAtStart, &QCheckBox::clicked, &m_model, &ProfilePageModel::setOpenAtStart);
    // A plain text edit has no signal for the user's edits alone: textChanged also comes when
    // refresh() sets the text. The text then equals the stored notes, so the comparison stops it
    // from being saved again. Without a profile nothing is saved.
    connect(m_notes, &QPlainTextEdit::textChanged, &m_model, [this] {
        const std::optional<Profile> profile = m_model.profile();
        if (profile && profile->notes != m_notes->toPlainText())
            m_model.setNotes(m_notes->toPlainText());
    });
}

// Ends with fitNotes() even when the text is the same: empty notes in a new field are no change,
// and its height would otherwise wait for a signal.
void BehaviorSection::refresh() {
    const std::optional<Profile> profile = m_model.profile();
    if (!profile)
        return;
    m_openAtStart->setChecked(profile->openAtStart);
    page_form::setTextIfDifferent(*m_notes, profile->notes);
    fitNotes();
}

// For a plain text edit the document's height is a number of lines, not pixels, so it is
// multiplied by the line spacing. With a spacing of 16, a document margin of 4, a frame of 1 and
// no contents margins, three lines give 48 + 8 + 2 = 58 pixels. Six lines count as four and give
// 74, and empty notes still get one line.
void BehaviorSection::fitNotes() {
    // Grows with its wrapped text from one line to four, then scrolls.
    const int lines = std::clamp(static_cast<int>(m_notes->document()->size().height()), 1, notesMaxLines);
    const QMargins margins = m_notes->contentsMargins();
    m_notes->setFixedHeight(lines * QFontMetrics(m_notes->font()).lineSpacing() +
                            2 * static_cast<int>(m_notes->document()->documentMargin()) + margins.top() +
                            margins.bottom() + 2 * m_notes->frameWidth());
}

GitIdentitySection::GitIdentitySection(ProfilePageModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("gitIdentitySection"));
    QVBoxLayout* content = page_form::section(
        *this, QStringLiteral("Git identity"),
        QStringLiteral("Commits made by Claude in this profile use this name and email instead of your global git "
                       "identity. Leave empty to use the global one."));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("gitNameField"));
    m_name->setPlaceholderText(QStringLiteral("Name"));
    content->addWidget(page_form::labelledRow(QStringLiteral("Name"), m_name, this));
    m_email = new QLineEdit(this);
    m_email->setObjectName(QStringLiteral("gitEmailField"));
    m_email->setPlaceholderText(QStringLiteral("Email"));
    content->addWidget(page_form::labelledRow(QStringLiteral("Email"), m_email, this));

    // Each keystroke is passed on, so the model also receives unfinished names and addresses.
    connect(m_name, &QLineEdit::textEdited, &m_model, &ProfilePageModel::setGitName);
    connect(m_email, &QLineEdit::textEdited, &m_model, &ProfilePageModel::setGitEmail);
}

// Asks the model for both values instead of taking them from a profile. There is no early return
// as in the other sections, so the getters are called even when there is no profile.
void GitIdentitySection::refresh() {
    page_form::setTextIfDifferent(*m_name, m_model.gitName());
    page_form::setTextIfDifferent(*m_email, m_model.gitEmail());
}

} // namespace quorvel
