/*
 * Starts the two copies of whole profile folders, each in two stages: a question to the user, then
 * a start method that checks again and hands the work to ProfileData. The checks belong to the
 * start methods because a profile can be opened or another copy begun while the question is up.
 * The completion callbacks can run after this object is gone, so they hold the engine access and
 * the store directly and reach this object only through a guarded pointer.
 */
#include "windows/main/profile_actions/data_source_actions.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/prompter.h"
#include "platform/text.h"
#include "profiles/app_paths.h"
#include "profiles/data/copy_progress.h"
#include "profiles/failure_text.h"
#include "profiles/data/profile_data.h"
#include "profiles/profile_store.h"
#include "runtime/shell/shell_wrappers.h"
#include "windows/main/profile_actions/engine_access.h"
#include "windows/main/profile_actions/notice_texts.h"

#include <QPointer>

#include <memory>
#include <utility>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using notice_texts::quoted;

} // namespace

DataSourceActions::DataSourceActions(ProfileStore& store, ProfileData& data, CopyProgress& progress,
                                     EngineAccess& engine, Prompter& prompter, AskName askName,
                                     SizeRefresh refreshSizes, QObject* parent)
    : QObject(parent), m_store(store), m_data(data), m_progress(progress), m_engine(engine), m_prompter(prompter),
      m_askName(std::move(askName)), m_refreshSizes(std::move(refreshSizes)) {}

// For a profile named "Work" the proposal is "Work Copy". A cancelled question returns no name and
// nothing starts.
void DataSourceActions::duplicate(const Profile& profile) {
    if (const std::optional<QString> name = m_askName(profile.name + u" Copy"_s))
        startDuplicate(profile, *name);
}

void DataSourceActions::startDuplicate(const Profile& profile, const QString& name) {
    if (m_progress.isCopying()) {
        m_engine.post(notice_texts::anotherCopyRuns());
        return;
    }
    // The profile may have been opened since the dialog came up (hot key, menu bar): copying it now would copy
    // files it is writing.
    if (m_engine.isRunning(profile)) {
        m_engine.post(u"Quit "_s + quoted(profile.name) + u" first, then duplicate it, so no data is mid-write."_s);
        return;
    }
    // The callbacks capture these two pointers and not this object, so both targets must outlive
    // the copy.
    EngineAccess* engine = &m_engine;
    ProfileStore* store = &m_store;
    // On success the shell wrappers are synced from the store's list as it stands at that moment,
    // and no notice is posted from here; a failure posts its text.
    m_data.duplicateProfile(
        profile, text::trimBlanks(name), engine, [store](const Profile&) { syncShellWrappers(store->profiles()); },
        [engine](const Error& error) { engine->post(failureText(error)); });
}

std::optional<QString> DataSourceActions::copiedFrom(const Profile& profile) {
    if (!profile.importedFrom)
        return std::nullopt;
    return paths::homeRelative(*profile.importedFrom);
}

QList<ReplaceChoice> DataSourceActions::replaceChoices(const Profile& profile) {
    const QString own = files::folderKey(profile.desktopDir);
    QList<ReplaceChoice> choices;
    for (const ImportCandidate& candidate : ProfileStore::discoverImportCandidates()) {
        // Replacing a profile's data by its own folder would make source and destination the same.
        if (files::folderKey(candidate.desktopDir) == own)
            continue;
        // A profile without an import source equals no path here, so none of its entries is
        // marked.
        const bool original = profile.importedFrom == candidate.desktopDir;
        choices.append({candidate, original ? candidate.name + u" (original source)"_s : candidate.name});
    }
    return choices;
}

void DataSourceActions::chooseReplaceSource(const Profile& profile, const ImportCandidate& source) {
    AlertRequest request;
    request.message = u"Replace "_s + quoted(profile.name) + u" data with "_s + quoted(source.name) + u'?';
    request.informativeText = u"Current chats and sign-in in this profile are kept in a “.backup” folder next to it, "
                              u"but this profile will show the source's data."_s;
    request.buttons = {u"Back Up Current Data and Replace"_s, u"Cancel"_s};
    // No button has the index -1, so neither choice is named as the default; Cancel is index 1.
    request.defaultButton = -1;
    request.cancelButton = 1;
    request.warning = true;
    // The answer is compared with the position in the button list: 0 is the replacing button, so a
    // button put before it would change what this starts.
    if (m_prompter.ask(request) == 0)
        startReplace(profile, source);
}

// The order of the checks decides which notice the user gets when several apply: with the source
// in use and another copy running, only the request to quit the source is posted.
void DataSourceActions::startReplace(const Profile& profile, const ImportCandidate& source) {
    if (m_engine.isRunning(profile))
        return;
    // The source is an import candidate and not a Profile, so its use is looked up by folder.
    if (m_engine.isDesktopFolderInUse(source.desktopDir)) {
        m_engine.post(u"Quit "_s + quoted(source.name) + u" Claude first, then replace."_s);
        return;
    }
    if (m_progress.isCopying()) {
        m_engine.post(notice_texts::anotherCopyRuns());
        return;
    }
    // Its Claude Code would go on writing into the folder the replacement moves aside, and into the new one.
    if (const std::optional<QString> user = m_engine.codeFolderUser(profile.codeDir)) {
        m_engine.post(notice_texts::codeFolderInUse(profile.name, *user) + u" Quit it first, then replace."_s);
        return;
    }
    EngineAccess* engine = &m_engine;
    QPointer<DataSourceActions> self(this);
    // Built before the copy starts, so it names both sides as they were when the user confirmed,
    // even after a rename.
    const QString success = quoted(profile.name) + u" now has a fresh copy of "_s + quoted(source.name) +
                            u". The previous data is kept in a .backup folder. In Claude Code run /login once."_s;
    // The failure path posts at once and needs no page; only success waits for the sizes.
    m_data.replaceProfileData(
        profile, source, engine,
        [self, engine, profile, success] {
            // The line comes once the page shows the new sizes; a page that has gone meanwhile has none to show.
            if (!self) {
                engine->post(success);
                return;
            }
            // Two events can trigger the success line: the end of the measuring and the
            // destruction of the page. The lambda is copied into both, so the flag is shared; a
            // bool captured by value would be separate in each copy and the line could come twice.
            // If the sizes arrive first, the page's later destruction finds the flag set and posts
            // nothing.
            auto posted = std::make_shared<bool>(false);
            auto post = [engine, success, posted] {
                if (!std::exchange(*posted, true))
                    engine->post(success);
            };
            // A page that goes while it measures never calls back.
            QObject::connect(self, &QObject::destroyed, engine, post);
            // The captured profile dates from before the replacement, so the store's record is
            // used for measuring while it exists.
            const Profile current = self->m_store.profile(profile.id).value_or(profile);
            self->m_refreshSizes(current, post);
        },
        [engine](const Error& error) { engine->post(failureText(error)); });
}

} // namespace quorvel
