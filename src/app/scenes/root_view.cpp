/*
 * Builds a plain list with one row per profile in the store, filled once at construction and
 * rebuilt whole each time the store reports a change.
 */
#include "app/scenes/root_view.h"

#include "profiles/profile_store.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace quorvel::scenes {

RootView::RootView(ProfileStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Profiles"), this);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("rootProfiles"));
    layout->addWidget(m_list);
    setMinimumSize(480, 360);
    connect(&m_store, &ProfileStore::profilesChanged, this, &RootView::refresh);
    refresh();
}

void RootView::refresh() {
    // Rows are replaced rather than matched up, so without this every change would append all
    // names again.
    m_list->clear();
    for (const Profile& profile : m_store.profiles())
        m_list->addItem(profile.name);
}

} // namespace quorvel::scenes
