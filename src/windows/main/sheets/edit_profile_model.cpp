/*
 * Carries a profile's name and look from the store into a draft and back. load fills the draft
 * once, save writes it to the store and then tells the shell wrappers and the running app, and
 * every change of draft, store or runner is passed on as one signal.
 */
#include "windows/main/sheets/edit_profile_model.h"

#include "profiles/profile_store.h"
#include "services/profile_services/profile_services.h"

namespace quorvel {

EditProfileModel::EditProfileModel(Services services, const QUuid& profileID, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_profileID(profileID) {
    connect(&m_draft, &ProfileDraft::changed, this, &EditProfileModel::changed);
    connect(&m_services.store, &ProfileStore::profilesChanged, this, &EditProfileModel::changed);
    connect(&m_services.runner, &ProfileRunner::runningChanged, this, &EditProfileModel::changed);
}

void EditProfileModel::load() {
    if (m_loaded)
        return;
    const auto profile = m_services.store.profile(m_profileID);
    // A profile not found leaves m_loaded false, so a later call can try again.
    if (!profile)
        return;
    m_loaded = true;
    m_draft.setName(profile->name);
    m_draft.setColor(profile->color);
    m_draft.setSymbol(profile->symbol);
    m_draft.setDockIcon(profile->dockIcon);
    emit changed();
}

bool EditProfileModel::showsRunningNote() const {
    return m_services.store.profile(m_profileID) && m_services.runner.runningIds().contains(m_profileID);
}

void EditProfileModel::save() {
    // Read afresh, so that fields the draft does not cover keep their current values.
    auto profile = m_services.store.profile(m_profileID);
    if (!profile)
        return;
    profile->name = m_draft.trimmedName();
    profile->color = m_draft.color();
    profile->symbol = m_draft.symbol();
    profile->dockIcon = m_draft.dockIcon();
    // Comes before the sync, which passes on the list read back from the store.
    m_services.store.update(*profile);
    if (m_services.syncShellWrappers)
        m_services.syncShellWrappers(m_services.store.profiles());
    const bool running = m_services.runner.runningIds().contains(m_profileID);
    if (m_services.applyEdits)
        m_services.applyEdits(*profile, running);
}

} // namespace quorvel
