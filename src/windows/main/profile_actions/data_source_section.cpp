/*
 * Builds the profile page's rows about copied data and points them at one profile. showProfile
 * keeps the id and redraws the rows from the store, while the button's menu is filled only when it
 * is about to open. A chosen entry looks the profile up once more by that id before handing it to
 * DataSourceActions, so no copy of a profile is held between these calls.
 */
#include "windows/main/profile_actions/data_source_section.h"

#include "profiles/profile_store.h"
#include "ui/style/action_text.h"
#include "ui/style/menu_tool_button.h"
#include "ui/style/window_style.h"
#include "windows/main/profile_actions/data_source_actions.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

QLabel* captionLabel(const QString& text, QWidget* parent) {
    return window_style::makeLabel(text, window_style::caption(parent->font()), window_style::Tone::secondary, parent);
}

} // namespace

// The row must stay declared before m_copiedFrom in the class: members are initialised in
// declaration order, and captionLabel reads the font of the row it gets as parent.
DataSourceSection::DataSourceSection(DataSourceActions& actions, ProfileStore& store, QWidget* parent)
    : QWidget(parent), m_actions(actions), m_store(store), m_copiedFromRow(new QWidget(this)),
      m_copiedFrom(captionLabel({}, m_copiedFromRow)), m_replace(new MenuToolButton(this)), m_menu(new QMenu(this)) {
    setObjectName(u"dataSourceSection"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* row = new QHBoxLayout(m_copiedFromRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(u"Copied from"_s, m_copiedFromRow));
    row->addStretch(1);
    m_copiedFrom->setObjectName(u"copiedFrom"_s);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font brings its own point size, so the caption's size is put back on it.
    mono.setPointSizeF(m_copiedFrom->font().pointSizeF());
    m_copiedFrom->setFont(mono);
    m_copiedFrom->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_copiedFrom);
    layout->addWidget(m_copiedFromRow);

    m_replace->setObjectName(u"replaceData"_s);
    m_replace->setText(u"Replace Data From Existing Claude…"_s);
    m_replace->setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &DataSourceSection::fillMenu);
    layout->addWidget(m_replace, 0, Qt::AlignLeft);

    QLabel* note = captionLabel(u"Moves this profile's current data aside as a backup folder, then copies fresh data "
                                u"in. Your original Claude folder is never changed. Quit the profile and the source "
                                u"Claude first."_s,
                                this);
    note->setWordWrap(true);
    layout->addWidget(note);
}

// An id the store doesn't know hides the row and turns the button off, just as a profile without a
// recorded source hides the row.
void DataSourceSection::showProfile(const QUuid& id, bool running) {
    m_id = id;
    const std::optional<Profile> profile = m_store.profile(id);
    const std::optional<QString> copiedFrom = profile ? DataSourceActions::copiedFrom(*profile) : std::nullopt;
    m_copiedFromRow->setVisible(copiedFrom.has_value());
    m_copiedFrom->setText(copiedFrom.value_or(QString()));
    m_replace->setEnabled(profile && !running);
}

void DataSourceSection::fillMenu() {
    // Without this, each opening would append the choices to those of the last one.
    m_menu->clear();
    const std::optional<Profile> profile = m_store.profile(m_id);
    if (!profile)
        return;
    for (const ReplaceChoice& choice : DataSourceActions::replaceChoices(*profile)) {
        // The choice is captured by value because the loop's reference is gone by the time the
        // user clicks.
        connect(m_menu->addAction(actionText(choice.title)), &QAction::triggered, this, [this, choice] {
            // The confirmation names the profile as it is when the user confirms.
            if (const std::optional<Profile> current = m_store.profile(m_id))
                m_actions.chooseReplaceSource(*current, choice.candidate);
        });
    }
}

} // namespace quorvel
