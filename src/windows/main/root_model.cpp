/*
 * Holds which profile is selected, whether the new-profile sheet is wanted and which imports are
 * suggested. Each setter compares first and signals only a real change, so a listener may set the
 * same value again without starting a loop. The rest turns a sidebar row's menu choice into a
 * runner call, a terminal call or a request in the shared UI requests.
 */
#include "windows/main/root_model.h"

#include "profiles/profile_store.h"
#include "services/profile_services/profile_services.h"
#include "ui/requests/ui_requests.h"

namespace quorvel {

using namespace Qt::StringLiterals;

RootModel::RootModel(Services services, QObject* parent) : QObject(parent), m_services(std::move(services)) {}

void RootModel::setSelection(std::optional<QUuid> id) {
    if (m_selection == id)
        return;
    m_selection = id;
    emit selectionChanged();
}

std::optional<Profile> RootModel::selectedProfile() const {
    if (!m_selection)
        return std::nullopt;
    return m_services.store.profile(*m_selection);
}

void RootModel::setShowNew(bool show) {
    if (m_showNew == show)
        return;
    m_showNew = show;
    emit showNewChanged();
}

void RootModel::setCandidates(const QList<ImportCandidate>& candidates) {
    if (m_candidates == candidates)
        return;
    m_candidates = candidates;
    emit candidatesChanged();
}

void RootModel::loadCandidates() {
    setCandidates(m_services.store.importCandidates());
    const QList<Profile> profiles = m_services.store.profiles();
    // A selection already made is kept, even one whose profile has left the store; only a missing
    // selection falls back to the first profile.
    if (!m_selection && !profiles.isEmpty())
        setSelection(profiles.constFirst().id);
}

void RootModel::profileCreated(const Profile& profile) {
    setSelection(profile.id);
    setCandidates(m_services.store.importCandidates());
}

void RootModel::profileGone() {
    setSelection(std::nullopt);
}

QList<RowAction> RootModel::rowActions(const Profile& profile) {
    // Read once, when the menu is built: the title does not follow a profile that starts or stops
    // while the menu is open. Both titles run the same open call.
    const bool running = m_services.runner.runningIds().contains(profile.id);
    ProfileRunner& runner = m_services.runner;
    // The actions hold copies of the profile as it is now. The last two also hold this model, so
    // they must not run after it is gone.
    return {
        {running ? u"Focus"_s : u"Open"_s, false, [&runner, profile] { runner.open(profile); }},
        {u"Claude Code in Terminal"_s, false,
         [open = m_services.openInTerminal, profile] {
             if (open)
                 open(profile);
         }},
        {QString(), false, {}},
        {u"Rename & Icon…"_s, false, [this, profile] { selectAndRequestEdit(profile); }},
        {u"Remove…"_s, true, [this, profile] { selectAndRequestRemove(profile); }},
    };
}

void RootModel::selectAndRequestEdit(const Profile& profile) {
    setSelection(profile.id);
    m_services.requests.setEditID(profile.id);
}

void RootModel::selectAndRequestRemove(const Profile& profile) {
    setSelection(profile.id);
    m_services.requests.setRemoveID(profile.id);
}

QString RootModel::emptyTitle() const {
    return m_services.store.profiles().isEmpty() ? u"No profiles yet"_s : u"Select a profile"_s;
}

} // namespace quorvel
