/*
 * Builds a simple page for one profile and rebuilds it whenever the store reports a change.
 * follow() throws away the old content widget and reads the profile again by its id, so the page
 * holds no copy of the profile that could go stale.
 */
#include "placeholder_page.h"

#include "profiles/app_paths.h"
#include "profiles/profile_store.h"
#include "ui/badge/profile_badge.h"
#include "ui/style/window_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel::testsupport {

using namespace Qt::StringLiterals;
using window_style::Tone;

PlaceholderPage::PlaceholderPage(ProfileStore& store, const QUuid& profileID, QWidget* parent)
    : QWidget(parent), m_store(store), m_profileID(profileID) {
    setObjectName(u"profilePage"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    connect(&m_store, &ProfileStore::profilesChanged, this, &PlaceholderPage::follow);
    // The signal reports later changes only, so the first content is built here.
    follow();
}

void PlaceholderPage::follow() {
    if (m_content) {
        // Hidden first, because deleteLater() waits for the event loop and the old content would
        // show beside the new until then.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    const auto profile = m_store.profile(m_profileID);
    // A profile removed from the store leaves an empty content widget, which the next change
    // replaces.
    if (!profile)
        return;
    auto* badge = new ProfileBadge(BadgeLook::of(*profile, 56, false), m_content);
    auto* name = window_style::makeLabel(profile->name, window_style::title2(font()), Tone::primary, m_content);
    name->setObjectName(u"profileName"_s);
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(badge);
    header->addWidget(name, 1);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(header);
    for (const QString& folder : {profile->desktopDir, profile->codeDir}) {
        auto* line = window_style::makeLabel(paths::homeRelative(folder), window_style::callout(font()),
                                             Tone::secondary, m_content);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(line);
    }
    // Takes up the spare height, so the lines stay together at the top.
    column->addStretch();
}

} // namespace quorvel::testsupport
