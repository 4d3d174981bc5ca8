/*
 * Holds the choices of the new-profile sheet and turns them into a profile. A changed choice,
 * draft or store ends in changed(), after which a view rereads the state. create() makes the empty
 * profile first, then sets its Dock icon style, copies from the chosen source, syncs the wrappers
 * and finally tells the caller.
 */
#include "windows/main/sheets/new_profile_model.h"

#include "platform/error.h"
#include "profiles/failure_text.h"
#include "profiles/data/extension_copy.h"
#include "profiles/data/plugin_copy.h"
#include "profiles/data/profile_data.h"
#include "profiles/data/setup_copy.h"
#include "profiles/profile_store.h"
#include "platform/one_line.h"

namespace quorvel {

using namespace Qt::StringLiterals;

NewProfileModel::NewProfileModel(Services services, std::function<void(const Profile&)> onCreated, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_onCreated(std::move(onCreated)) {
    connect(&m_draft, &ProfileDraft::changed, this, &NewProfileModel::changed);
    // Store changes are passed on as well, since sources() is built from the store's list.
    connect(&m_services.store, &ProfileStore::profilesChanged, this, &NewProfileModel::changed);
}

// Returning on an equal value keeps a view that writes back what it was shown from setting off
// another round; the other setters do the same.
void NewProfileModel::setCopyFrom(std::optional<QUuid> id) {
    if (m_copyFrom == id)
        return;
    m_copyFrom = id;
    emit changed();
}

void NewProfileModel::setCopyPlugins(bool on) {
    if (m_copyPlugins == on)
        return;
    m_copyPlugins = on;
    emit changed();
}

void NewProfileModel::setCopyExtensions(bool on) {
    if (m_copyExtensions == on)
        return;
    m_copyExtensions = on;
    emit changed();
}

QList<NewProfileModel::Source> NewProfileModel::sources() const {
    QList<Source> sources{{std::nullopt, u"Blank — nothing copied"_s}};
    for (const Profile& profile : m_services.store.profiles())
        sources.append({profile.id, u"Copy setup from “%1”"_s.arg(oneLine(profile.name))});
    return sources;
}

bool NewProfileModel::create() {
    if (!canCreate())
        return false;
    Profile profile;
    try {
        profile = m_services.data.createEmptyProfile(m_draft.trimmedName(), m_draft.color(), m_draft.symbol());
    } catch (const Error& failure) {
        m_error = failureText(failure);
        emit changed();
        return false;
    }
    // createEmptyProfile takes no Dock icon style, so a style other than claude needs a second
    // write to the store.
    if (m_draft.dockIcon() != DockIconStyle::claude) {
        profile.dockIcon = m_draft.dockIcon();
        m_services.store.update(profile);
    }
    // The source is looked up only now: if it has left the store since it was chosen, nothing is
    // copied.
    if (m_copyFrom) {
        // What the copies skip or refuse is not shown: the new profile exists either way.
        if (const auto source = m_services.store.profile(*m_copyFrom)) {
            copyClaudeSetup(*source, profile);
            // The qualified name reaches the free function; plain copyPlugins would find this
            // class's getter.
            if (m_copyPlugins)
                quorvel::copyPlugins(*source, profile);
            if (m_copyExtensions)
                quorvel::copyExtensions(*source, profile);
        }
    }
    if (m_services.syncShellWrappers)
        m_services.syncShellWrappers(m_services.store.profiles());
    if (m_onCreated)
        m_onCreated(profile);
    return true;
}

} // namespace quorvel
