/*
 * Finds existing Claude data folders and turns them into profiles. The list of suggestions is
 * cached in m_candidates, then filtered against the store's profiles whenever it is read, and
 * every change that can affect it ends in suggestionsChanged. Suggestions, menu rows and picked
 * folders meet in startImport, which makes the checks common to them and then goes on to runCopy,
 * which finishes in callbacks, or runInPlace, which finishes before returning. Both report through
 * the engine's notice, emit profileImported on success and look the suggestions up again.
 */
#include "windows/main/import/import_controller.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/prompter.h"
#include "profiles/app_paths.h"
#include "profiles/data/copy_progress.h"
#include "profiles/failure_text.h"
#include "profiles/data/profile_data.h"
#include "profiles/data/setup_copy.h"
#include "profiles/profile_store.h"
#include "profiles/protected_folders.h"
#include "runtime/shell/shell_wrappers.h"
#include "services/profile_services/profile_services.h"
#include "windows/main/profile_actions/engine_access.h"
#include "windows/main/profile_actions/notice_texts.h"

#include <QFileInfo>
#include <QPointer>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using notice_texts::quoted;

} // namespace

ImportController::ImportController(ProfileStore& store, ProfileData& data, CopyProgress& progress, EngineAccess& engine,
                                   AccountEmails& emails, Prompter& prompter, FolderPanel chooseFolder, QObject* parent)
    : QObject(parent), m_store(store), m_data(data), m_progress(progress), m_engine(engine), m_emails(emails),
      m_prompter(prompter), m_chooseFolder(std::move(chooseFolder)) {
    // Relays the narrower signals, so that a view of the suggestions has to follow
    // suggestionsChanged only.
    for (auto changed : {&ImportController::candidatesChanged, &ImportController::remindLaterChanged})
        connect(this, changed, this, &ImportController::suggestionsChanged);
    connect(&m_store, &ProfileStore::profilesChanged, this, &ImportController::suggestionsChanged);
    // A folder is dismissed when the user hides it or when its original is deleted: either way it leaves the list.
    connect(&m_store, &ProfileStore::dismissedImportsChanged, this, &ImportController::refreshCandidates);
    connect(&m_emails, &AccountEmails::emailsChanged, this, &ImportController::suggestionsChanged);
    // Fills the list for the first time. Nobody can be connected yet, so a view must read the
    // state itself when it is built.
    refreshCandidates();
}

void ImportController::refreshCandidates() {
    setCandidates(m_store.importCandidates());
}

void ImportController::setCandidates(const QList<ImportCandidate>& candidates) {
    // An unchanged list emits nothing, so callers may refresh freely, even twice in a row, without
    // making the views rebuild.
    if (candidates == m_candidates)
        return;
    m_candidates = candidates;
    emit candidatesChanged();
}

QList<ImportCandidate> ImportController::visibleCandidates() const {
    QList<ImportCandidate> visible;
    for (const ImportCandidate& candidate : m_candidates)
        if (!existingProfile(candidate))
            visible.append(candidate);
    return visible;
}

bool ImportController::showsSuggestions() const {
    return !m_remindLater && !visibleCandidates().isEmpty();
}

std::optional<Profile> ImportController::existingProfile(const ImportCandidate& candidate) const {
    // Folders are compared by key, so two spellings with the same key count as one folder. A
    // copied profile has a Desktop folder of its own, so only importedFrom leads back to its
    // source; it is optional and must be tested before it is read.
    const QString key = files::folderKey(candidate.desktopDir);
    for (const Profile& profile : m_store.profiles()) {
        if (files::folderKey(profile.desktopDir) == key)
            return profile;
        if (profile.importedFrom && files::folderKey(*profile.importedFrom) == key)
            return profile;
    }
    return std::nullopt;
}

void ImportController::closeSuggestions() {
    AlertRequest request;
    request.message = u"Hide this suggestion?"_s;
    request.informativeText = u"“Remind Me Later” shows it again next time Quorvel opens. “Don't Show Again” hides it "
                              u"for good (you can bring it back from the + menu)."_s;
    request.buttons = {u"Remind Me Later"_s, u"Don't Show Again"_s, u"Cancel"_s};
    request.defaultButton = -1;
    request.cancelButton = 2;
    // The cases are the positions in request.buttons, so reordering the buttons means changing
    // them too. Cancel, or an answer outside 0 and 1, changes nothing.
    switch (m_prompter.ask(request)) {
    case 0:
        if (!m_remindLater) {
            // Kept in memory only and not set back anywhere, so the suggestions stay away for the
            // life of this controller.
            m_remindLater = true;
            emit remindLaterChanged();
        }
        break;
    case 1:
        hideSuggestionsForGood();
        break;
    default:
        break;
    }
}

void ImportController::hideSuggestionsForGood() {
    // Starts from the folders already dismissed, because the store's whole set is replaced: with A
    // dismissed and B and C visible, it becomes A, B and C. Candidates that a profile uses are not
    // visible and so are not added.
    QSet<QString> dismissed = m_store.dismissedImports();
    for (const ImportCandidate& candidate : visibleCandidates())
        dismissed.insert(candidate.desktopDir);
    m_store.setDismissedImports(dismissed);
    m_store.save();
    refreshCandidates();
}

bool ImportController::hasHiddenSuggestions() const {
    return !m_store.dismissedImports().isEmpty();
}

void ImportController::showHiddenSuggestions() {
    m_store.setDismissedImports({});
    m_store.save();
    refreshCandidates();
}

QString ImportController::displayName(const ImportCandidate& candidate) {
    return accountAddress(candidate).value_or(candidate.name);
}

std::optional<QString> ImportController::accountAddress(const ImportCandidate& candidate) {
    return m_emails.email(candidate.desktopDir);
}

QList<ImportCandidate> ImportController::copyMenuCandidates() {
    // No filter here: a folder that already belongs to a profile can still be copied. Its row says
    // so through importMenuTitle, and startImport asks before making a duplicate.
    return ProfileStore::discoverImportCandidates();
}

QString ImportController::importMenuTitle(const ImportCandidate& candidate) {
    const std::optional<QString> address = accountAddress(candidate);
    // A candidate named "Work" is titled with its address followed by "(Work)", or with "Work"
    // alone while no address is known.
    const QString base = address ? *address + u"  ("_s + candidate.name + u')' : candidate.name;
    const QString key = files::folderKey(candidate.desktopDir);
    for (const Profile& profile : m_store.profiles()) {
        // The source is compared as written: it is recorded from a candidate found the same way.
        if (files::folderKey(profile.desktopDir) == key || profile.importedFrom == candidate.desktopDir)
            return base + u" — already used by "_s + quoted(profile.name);
    }
    return base;
}

QList<ImportCandidate> ImportController::inPlaceMenuCandidates() const {
    QSet<QString> used;
    // Only Desktop folders count as used. A folder that was merely copied from stays in the list,
    // since no profile works in the original.
    for (const Profile& profile : m_store.profiles())
        used.insert(files::folderKey(profile.desktopDir));
    QList<ImportCandidate> rows;
    for (const ImportCandidate& candidate : ProfileStore::discoverImportCandidates())
        if (!used.contains(files::folderKey(candidate.desktopDir)))
            rows.append(candidate);
    return rows;
}

void ImportController::chooseFolder(bool copy) {
    const std::optional<QString> folder =
        m_chooseFolder(paths::appSupportURL(),
                       u"Choose a Claude Desktop data folder (the one containing “Local State” or “Cookies”)."_s);
    if (!folder || folder->isEmpty())
        return;
    // Such a folder may well hold a "config.json", but is never Claude's data folder.
    if (const std::optional<QString> reason = protectedFolderReason(*folder, m_store.profilesRoot())) {
        m_engine.post(*reason);
        return;
    }
    // Reached only by folders that passed the protection check above, which has to come first
    // because a marker file alone would let a protected folder through.
    const std::optional<ImportCandidate> candidate = candidateForFolder(*folder);
    if (!candidate) {
        AlertRequest request;
        request.message = u"That isn't a Claude Desktop data folder"_s;
        request.informativeText =
            u"It has no sign-in or chat data (no “Cookies”, “Local State” or “config.json”). Claude Desktop's folder "
            u"is usually ~/Library/Application Support/Claude. The ~/.claude folder is Claude Code's, and Quorvel "
            u"picks that one up automatically."_s;
        request.buttons = {u"OK"_s};
        request.cancelButton = 0;
        m_prompter.ask(request);
        return;
    }
    // A picked folder goes through the same checks as a suggestion, including the question about
    // an existing profile.
    startImport(*candidate, copy);
}

std::optional<ImportCandidate> ImportController::candidateForFolder(const QString& folder) {
    // Narrower than discovery on purpose: a folder holding only "Preferences" has no account in it.
    const QStringList markers = {u"Local State"_s, u"Cookies"_s, u"config.json"_s};
    const bool holdsData = std::any_of(markers.begin(), markers.end(), [&folder](const QString& marker) {
        return files::exists(files::joinPath(folder, marker));
    });
    if (!holdsData)
        return std::nullopt;
    ImportCandidate candidate;
    // Takes out the text "Claude-" wherever it occurs. "Claude-Work" becomes "Work", which is then
    // matched with ~/.claude-work; if that does not exist, the default Claude Code folder is used.
    // A folder named just "Claude" keeps its name.
    candidate.name = QFileInfo(folder).fileName().remove(u"Claude-"_s);
    const QString namedCode = paths::homeURL() + u"/.claude-"_s + candidate.name.toLower();
    candidate.codeDir = files::exists(namedCode) ? namedCode : paths::claudeCodeDefaultURL();
    candidate.desktopDir = folder;
    return candidate;
}

ProfileColor ImportController::importColor(qsizetype profileCount) {
    const QList<ProfileColor> colors = allProfileColors();
    // Wraps around by count: with 8 colours and 10 profiles, the next one gets index 2. The list
    // of colours must not be empty, or the remainder would divide by zero. As only the count
    // matters, a colour can repeat after a profile is removed.
    return colors.at(profileCount % colors.size());
}

void ImportController::startImport(const ImportCandidate& candidate, bool copy) {
    // Blocks both kinds of import, not just a second copy. Each check from here on returns before
    // a profile is made.
    if (m_progress.isCopying()) {
        m_engine.post(notice_texts::anotherCopyRuns());
        return;
    }
    // Suggestions and menus show what was found when they were drawn; copying a folder that has gone since would
    // make a profile without its Desktop data, and adopting it would make an empty one.
    if (!files::isFolder(candidate.desktopDir)) {
        m_engine.post(quoted(candidate.name) + u" can't be imported: its folder "_s +
                      paths::homeRelative(candidate.desktopDir) + u" no longer exists."_s);
        // Looks again so that the suggestion for the vanished folder can leave the list.
        refreshCandidates();
        return;
    }
    if (const std::optional<Profile> existing = existingProfile(candidate)) {
        AlertRequest request;
        request.message = quoted(displayName(candidate)) + u" is already added as "_s + quoted(existing->name);
        request.informativeText = u"Adding it again creates a second profile with the same account and the same chats. "
                                  u"To refresh the existing one instead, cancel and use “Replace Data From Existing "
                                  u"Claude…” on that profile."_s;
        request.buttons = {u"Cancel"_s, u"Add Duplicate Anyway"_s};
        request.defaultButton = 0;
        request.cancelButton = 0;
        // Only the second button goes on; Cancel is both the default and the cancel button. An
        // in-place request that goes on still meets the folder conflict check in adoptInPlace.
        if (m_prompter.ask(request) != 1)
            return;
    }
    // Counted before the new profile is added, so the very first one gets index 0.
    const ProfileColor color = importColor(m_store.profiles().size());
    if (copy) {
        // A running Claude may write while its files are being read, and the copy could then mix
        // older and newer data.
        if (m_engine.isDesktopFolderInUse(candidate.desktopDir)) {
            m_engine.post(u"Quit "_s + quoted(candidate.name) +
                          u" Claude first, then copy, so no data is mid-write."_s);
            return;
        }
        runCopy(candidate, color);
    } else {
        runInPlace(candidate, color);
    }
}

void ImportController::runCopy(const ImportCandidate& candidate, ProfileColor color) {
    // The engine access outlives the window, so the outcome is reported even when the window has gone by then.
    QPointer<ImportController> self(this);
    // These are bare pointers used by the callbacks after this method has returned, so both
    // objects must live until the copy ends. The candidate is captured by value because the
    // caller's reference may be gone by then.
    EngineAccess* engine = &m_engine;
    ProfileStore* store = &m_store;
    m_data.importCopy(
        candidate, color, engine,
        [self, engine, store, candidate](const Profile& profile) {
            syncShellWrappers(store->profiles());
            // The wrappers are synced first, so they already reflect the new profile when the
            // window selects it.
            if (self)
                emit self->profileImported(profile.id);
            engine->post(u"Copied "_s + quoted(candidate.name) +
                         u". Open it; Claude Desktop stays signed in. In Claude Code run /login once."_s);
            // Tested again, because a slot connected to profileImported may have destroyed the
            // controller.
            if (self)
                self->refreshCandidates();
        },
        [self, engine](const Error& error) {
            engine->post(failureText(error));
            if (self)
                self->refreshCandidates();
        });
}

void ImportController::runInPlace(const ImportCandidate& candidate, ProfileColor color) {
    try {
        // A refusal or a failed save throws, which skips the wrappers, the signal and the success
        // notice together.
        const Profile profile = adoptInPlace(candidate, color);
        syncShellWrappers(m_store.profiles());
        emit profileImported(profile.id);
        m_engine.post(u"Imported "_s + quoted(candidate.name) + u" in place."_s);
    } catch (const Error& error) {
        m_engine.post(failureText(error));
    }
    // Outside the try block, so the list is looked up again after a failure too.
    refreshCandidates();
}

Profile ImportController::adoptInPlace(const ImportCandidate& candidate, ProfileColor color) {
    // Every folder in there belongs to a profile of this app or is one's backup; adopting it would let two
    // profiles own the same data, and removing one could then discard the other's.
    const QString root = m_store.profilesRoot();
    for (const QString& folder : {candidate.desktopDir, candidate.codeDir}) {
        // Tests for the root itself as well as for anything below it, and for the Claude Code
        // folder as well as the Desktop one.
        if (files::folderKey(folder) == files::folderKey(root) || files::liesInside(folder, root))
            throw Error(3, quoted(candidate.name) +
                               u" lies inside Quorvel's own Profiles folder, whose folders belong "
                               u"to its profiles. Use Copy to make a new profile of it instead."_s);
    }
    if (const std::optional<QString> conflict = m_store.folderConflict(candidate.desktopDir, candidate.codeDir))
        throw Error(3, *conflict);

    // Comes after all refusals, so a rejected candidate leaves no new folders behind. The Claude
    // Code folder may well be missing, as candidateForFolder falls back to the default path
    // without checking that it exists.
    files::createFolders(candidate.desktopDir);
    files::createFolders(candidate.codeDir);

    Profile profile;
    profile.id = QUuid::createUuid();
    profile.name = candidate.name;
    profile.color = color;
    profile.desktopDir = candidate.desktopDir;
    profile.codeDir = candidate.codeDir;
    profile.createdAt = referenceSecondsNow();
    profile.dockIcon = DockIconStyle::claude;
    // The list to go back to if saving fails.
    const QList<Profile> before = m_store.profiles();
    m_store.setProfiles(before + QList{profile});
    // save() returns its failure instead of throwing; it is turned into an Error here so that
    // runInPlace reports it like the other refusals.
    if (const std::optional<ProfileStore::SaveFailure> failure = m_store.save()) {
        // Not in the file, it would be gone at the next start.
        m_store.setProfiles(before);
        throw Error(8, ProfileStore::describe(*failure));
    }

    // Runs only once the profile is saved, and only for the default Claude Code folder; one such
    // as ~/.claude-work is left as it is.
    if (files::folderKey(candidate.codeDir) == files::folderKey(paths::claudeCodeDefaultURL()))
        seedClaudeJSON(candidate.codeDir);
    return profile;
}

} // namespace quorvel
