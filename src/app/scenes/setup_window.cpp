/*
 * Shows a title and one line of text for a single profile, found again by id at construction and
 * on each store change, so no copy of the profile can go stale.
 */
#include "app/scenes/setup_window.h"

#include "profiles/profile_store.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel::scenes {

SetupWindow::SetupWindow(std::optional<QUuid> id, ProfileStore& store, QWidget* parent)
    : QWidget(parent), m_id(id), m_store(store) {
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("setupText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    setMinimumSize(400, 200);
    connect(&m_store, &ProfileStore::profilesChanged, this, &SetupWindow::refresh);
    refresh();
}

void SetupWindow::refresh() {
    // Having no id and having an id the store does not find both end in the empty case below.
    const std::optional<Profile> profile = m_id ? m_store.profile(*m_id) : std::nullopt;
    if (profile) {
        setWindowTitle(QStringLiteral("Claude setup · ") + profile->name);
        m_text->setText(profile->codeDir);
        // Both branches set the role because the label is reused between them.
        m_text->setForegroundRole(QPalette::WindowText);
    } else {
        setWindowTitle(QStringLiteral("Claude setup"));
        m_text->setText(QStringLiteral("Profile not found"));
        m_text->setForegroundRole(QPalette::PlaceholderText);
    }
}

} // namespace quorvel::scenes
