/*
 * Edits a profile draft through widgets that keep no truth of their own. User input goes straight
 * to the draft's setters, and the draft's changed signal runs follow, which writes the whole draft
 * back to the widgets. Values set on the draft from elsewhere take the same way to the screen. The
 * code therefore depends on follow not being mistaken for user input, which the choice of signals
 * ensures for the name and the style buttons.
 */
#include "windows/main/sheets/draft_editor.h"

#include "ui/badge/color_picker9.h"
#include "ui/badge/profile_badge.h"
#include "ui/badge/symbol_picker.h"
#include "ui/style/window_style.h"
#include "windows/main/sheets/profile_draft.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using window_style::Tone;

constexpr qreal headerBadgeSize = 56;

BadgeLook lookOf(const ProfileDraft& draft) {
    BadgeLook look;
    look.color = draft.color();
    look.symbol = draft.symbol();
    look.initial = draft.initial();
    look.size = headerBadgeSize;
    return look;
}

QToolButton* segment(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setCheckable(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// Adding the content to the layout makes the box its parent, so hiding the box hides title and
// content together. The left alignment keeps the content at its own width.
QWidget* group(const QString& title, QWidget* content, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(window_style::makeLabel(title, window_style::headline(box->font()), Tone::primary, box));
    column->addWidget(content, 0, Qt::AlignLeft);
    return box;
}

} // namespace

DraftEditor::DraftEditor(ProfileDraft& draft, const Texts& texts, QWidget* parent)
    : QWidget(parent), m_draft(draft), m_badge(new ProfileBadge(lookOf(draft), this)), m_name(new QLineEdit(this)),
      m_longNameNote(window_style::makeLabel(u"This name is long: its terminal command and folders use a shortened "
                                             u"form of it."_s,
                                             window_style::callout(font()), Tone::secondary, this)),
      m_claudeStyle(segment(styleLabel(DockIconStyle::claude), u"dockIconClaude"_s, this)),
      m_badgeStyle(segment(styleLabel(DockIconStyle::badge), u"dockIconBadge"_s, this)),
      m_colors(new ColorPicker9(draft.color(), this)),
      m_symbols(new SymbolPicker(draft.symbol(), draft.color(), draft.initial(), {}, this)) {
    m_badge->setObjectName(u"draftBadge"_s);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* title = window_style::makeLabel(texts.title, window_style::title2(font()), Tone::primary, this);
    auto* subtitle = window_style::makeLabel(texts.subtitle, window_style::callout(font()), Tone::secondary, this);
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(m_badge, 0, Qt::AlignVCenter);
    header->addLayout(titles, 1);

    m_name->setObjectName(u"nameField"_s);
    m_name->setPlaceholderText(texts.namePlaceholder);
    m_name->setText(draft.name());
    // textEdited is emitted for the user's typing only, not for setText, so follow can fill the
    // field without writing back to the draft.
    connect(m_name, &QLineEdit::textEdited, &m_draft, &ProfileDraft::setName);
    m_longNameNote->setObjectName(u"longNameNote"_s);
    m_longNameNote->setWordWrap(true);

    auto* styles = new QButtonGroup(this);
    // One of the two styles stays chosen: clicking the checked button again does not uncheck it.
    styles->setExclusive(true);
    styles->addButton(m_claudeStyle);
    styles->addButton(m_badgeStyle);
    auto* segments = new QWidget(this);
    segments->setFixedWidth(260);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    segmentRow->addWidget(m_claudeStyle);
    segmentRow->addWidget(m_badgeStyle);
    // clicked comes from the user, not from the setChecked calls in follow, so showing the draft's
    // style does not set it again. With the draft as context, the connection ends when the draft
    // is destroyed.
    connect(m_claudeStyle, &QToolButton::clicked, &m_draft, [this] { m_draft.setDockIcon(DockIconStyle::claude); });
    connect(m_badgeStyle, &QToolButton::clicked, &m_draft, [this] { m_draft.setDockIcon(DockIconStyle::badge); });
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(window_style::makeLabel(u"Dock icon"_s, window_style::headline(font()), Tone::primary, this));
    styleRow->addStretch();
    styleRow->addWidget(segments);

    connect(m_colors, &ColorPicker9::selectionChanged, &m_draft, &ProfileDraft::setColor);
    connect(m_symbols, &SymbolPicker::selectionChanged, &m_draft, &ProfileDraft::setSymbol);
    m_colorGroup = group(u"Color"_s, m_colors, this);
    m_iconGroup = group(u"Icon"_s, m_symbols, this);
    m_colorGroup->setObjectName(u"colorGroup"_s);
    m_iconGroup->setObjectName(u"iconGroup"_s);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addLayout(header);
    column->addWidget(m_name);
    column->addWidget(m_longNameNote);
    column->addLayout(styleRow);
    column->addWidget(m_colorGroup);
    column->addWidget(m_iconGroup);

    // Connected after every widget and both groups exist, as follow touches them all. The direct
    // call then brings the long-name note, the style buttons and the groups in line with the
    // draft.
    connect(&m_draft, &ProfileDraft::changed, this, &DraftEditor::follow);
    follow();
}

void DraftEditor::follow() {
    m_badge->setLook(lookOf(m_draft));
    // Setting the same text would move the cursor while the user types.
    if (m_name->text() != m_draft.name())
        m_name->setText(m_draft.name());
    m_longNameNote->setVisible(m_draft.isNameShortened());
    const bool badge = m_draft.dockIcon() == DockIconStyle::badge;
    // The checked button of an exclusive group ignores setChecked(false). When the style changes
    // to the badge, this line thus does nothing, and checking the badge button on the next one
    // releases this button.
    m_claudeStyle->setChecked(!badge);
    m_badgeStyle->setChecked(badge);
    m_colors->setSelection(m_draft.color());
    m_symbols->setColor(m_draft.color());
    m_symbols->setInitial(m_draft.initial());
    m_symbols->setSelection(m_draft.symbol());
    // Returns when the groups already match the style: with the badge chosen and the groups shown,
    // false differs from true. With the badge chosen and the groups hidden, both are true and the
    // groups are shown below. isHidden reads the widget's own state, so this also works before the
    // sheet is on screen.
    if (m_colorGroup->isHidden() != badge)
        return;
    m_colorGroup->setVisible(badge);
    m_iconGroup->setVisible(badge);
    // The sheet around the editor asks for its height at once, before the layouts would catch up by themselves.
    updateGeometry();
    // Sent only on a real switch. One sent from the constructor's own call of follow reaches
    // nobody, so a sheet has to fit its first height by itself.
    emit groupsShownChanged();
}

// The width must be settled before the call, as wrapped labels make the height depend on it.
// Activating the layout first makes the hints count rows just shown or hidden.
void fitSheetHeight(QWidget& sheet) {
    if (QLayout* layout = sheet.layout())
        layout->activate();
    const int height = sheet.hasHeightForWidth() ? sheet.heightForWidth(sheet.width()) : sheet.sizeHint().height();
    // The minimum wins when it is larger: a height of 400 with a minimum of 420 gives 420, so no
    // row is squeezed.
    sheet.setFixedHeight(std::max(height, sheet.minimumSizeHint().height()));
}

} // namespace quorvel
