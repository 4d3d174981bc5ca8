/*
 * Copies parts of one profile into another and posts the outcome through the engine access.
 * Plugins, extensions and setup are plain calls whose result goes straight into the notice.
 * Sessions are handed to ProfileData with callbacks, so that path first checks that nothing stands
 * in the way, and what it captures must stay valid when this object is destroyed before the copy
 * ends.
 */
#include "windows/main/profile_actions/copy_from_actions.h"

#include "platform/error.h"
#include "profiles/data/copy_progress.h"
#include "profiles/failure_text.h"
#include "profiles/data/extension_copy.h"
#include "profiles/data/plugin_copy.h"
#include "profiles/data/profile_data.h"
#include "profiles/data/setup_copy.h"
#include "profiles/profile_store.h"
#include "windows/main/profile_actions/engine_access.h"
#include "windows/main/profile_actions/notice_texts.h"

#include <QPointer>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using notice_texts::quoted;

// Zero takes the plural as well: "0 items", "1 item", "2 items".
QString plural(int count) {
    return count == 1 ? QString() : u"s"_s;
}

} // namespace

CopyFromActions::CopyFromActions(ProfileStore& store, ProfileData& data, CopyProgress& progress, EngineAccess& engine,
                                 SizeRefresh refreshSizes, QObject* parent)
    : QObject(parent), m_store(store), m_data(data), m_progress(progress), m_engine(engine),
      m_refreshSizes(std::move(refreshSizes)) {}

// Profiles are told apart by id, so one that shares the target's name is still offered; an id the
// store does not know excludes nothing.
QList<Profile> CopyFromActions::sources(const QUuid& targetId) const {
    QList<Profile> others;
    for (const Profile& profile : m_store.profiles())
        if (profile.id != targetId)
            others.append(profile);
    return others;
}

void CopyFromActions::copyPluginsFrom(const Profile& source, const Profile& target) {
    m_engine.post(copyPlugins(source, target).message);
}

void CopyFromActions::copyExtensionsFrom(const Profile& source, const Profile& target) {
    m_engine.post(copyExtensions(source, target));
}

void CopyFromActions::copySetupFrom(const Profile& source, const Profile& target) {
    const int count = copyClaudeSetup(source, target);
    // The name is joined on after the arguments are filled in, so a "%1" in a profile's name is
    // not taken for a placeholder.
    m_engine.post(u"Copied %1 item%2 from "_s.arg(count).arg(plural(count)) + quoted(source.name) + u'.');
}

// Only the source is checked for running here; whether a running target allows the copy is
// answered by copyFromEnabled().
void CopyFromActions::copySessionsFrom(const Profile& source, const Profile& target) {
    if (m_progress.isCopying()) {
        m_engine.post(notice_texts::anotherCopyRuns());
        return;
    }
    if (m_engine.isRunning(source)) {
        m_engine.post(u"Quit "_s + quoted(source.name) + u" first so its sessions are copied completely."_s);
        return;
    }
    // The engine access outlives the page: the outcome is posted even when the page has gone meanwhile.
    EngineAccess* engine = &m_engine;
    // This pointer turns null when the object is destroyed, which lets the callbacks skip the size
    // refresh.
    QPointer<CopyFromActions> self(this);
    auto finish = [self, engine, source, target](const QString& notice) {
        engine->post(notice);
        if (!self)
            return;
        // The profile may have been edited during the copy, so the store's present record is
        // preferred; the captured one serves if it was removed.
        const Profile current = self->m_store.profile(target.id).value_or(target);
        // The notice is already posted, so nothing is left to do once the sizes are in.
        self->m_refreshSizes(current, [] {});
    };
    m_data.copySessions(
        source, target, engine,
        [finish, source](int count) {
            // Copied, nothing new and failed all end in finish(), so the sizes are measured again
            // in each case.
            if (count > 0)
                finish(u"Copied %1 session file%2 from "_s.arg(count).arg(plural(count)) + quoted(source.name) +
                       u". Claude Desktop shows a session only while the same Claude account is signed in on both "
                       u"profiles."_s);
            else
                finish(u"No new sessions to copy from "_s + quoted(source.name) + u'.');
        },
        [finish](const Error& error) { finish(failureText(error)); });
}

} // namespace quorvel
