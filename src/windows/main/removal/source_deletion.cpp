/*
 * Deletes the original folder a profile was copied from, after a chain of refusals. check tells
 * whether the deletion could go ahead and keeps the reason when not; deleteSource tests the block
 * reasons again, runs the remover in the background and records the outcome in the store. The busy
 * flag lets one deletion run at a time per object, and the error text holds the latest refusal or
 * failure. Both signal only real changes.
 */
#include "windows/main/profile_actions/notice_texts.h"
#include "windows/main/removal/source_deletion.h"

#include "platform/background.h"
#include "platform/data_copy.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "profiles/app_paths.h"
#include "profiles/data/copy_progress.h"
#include "profiles/failure_text.h"
#include "profiles/profile_store.h"
#include "profiles/protected_folders.h"
#include "windows/main/profile_actions/engine_access.h"

#include <QFileInfo>
#include <QPointer>

namespace quorvel {
namespace {

// Nesting counts in both directions: /a/b clashes with /a as well as with /a/b/c.
bool sameOrNested(const QString& a, const QString& b) {
    return files::folderKey(a) == files::folderKey(b) || files::liesInside(a, b) || files::liesInside(b, a);
}

} // namespace

// An empty remover or check is replaced by the real file operation, so a caller passes its own
// only to change what happens on disk.
SourceDeletion::SourceDeletion(ProfileStore& store, CopyProgress& copyProgress, EngineAccess& engine, Remover remover,
                               RemovalCheck removalCheck, QObject* parent)
    : QObject(parent), m_store(store), m_copyProgress(copyProgress), m_engine(engine),
      m_remover(remover ? std::move(remover) : Remover([](const QString& path) { files::removeWholeItem(path); })),
      m_removalCheck(removalCheck ? std::move(removalCheck)
                                  : RemovalCheck([](const QString& path) { files::checkWholeItemRemovable(path); })) {}

// An exact, case-sensitive match: surrounding spaces or lower-case letters do not confirm.
bool SourceDeletion::confirms(const QString& typed) {
    return typed == QLatin1String(confirmationWord);
}

// Once the source is gone from disk there is nothing left to offer, even if the profile still
// names it.
bool SourceDeletion::offers(const Profile& profile) {
    return profile.importedFrom && files::exists(*profile.importedFrom);
}

QString SourceDeletion::footer(const Profile& profile) {
    return QStringLiteral("Permanently deletes the original Claude Desktop folder this profile was copied from (%1). "
                          "This profile keeps its own copy. This cannot be undone.")
        .arg(paths::homeRelative(profile.importedFrom.value_or(QString())));
}

AlertRequest SourceDeletion::firstAlert(const Profile& profile) {
    AlertRequest request;
    request.message = QStringLiteral("Delete the original Claude data?");
    request.informativeText =
        QStringLiteral("This permanently deletes %1 and everything in it (chats, sign-in, settings). It does not go to "
                       "the Trash and cannot be reverted. %2 keeps its own separate copy.")
            .arg(paths::homeRelative(profile.importedFrom.value_or(QString())), notice_texts::quoted(profile.name));
    request.buttons = {QStringLiteral("Continue"), QStringLiteral("Cancel")};
    // No button is the default, as in ProfileRemoval::confirmation, so Return does not continue.
    request.defaultButton = -1;
    request.cancelButton = 1;
    request.warning = true;
    return request;
}

std::optional<QString> SourceDeletion::blockReason(const Profile& profile) const {
    return blockReason(profile, profile.importedFrom);
}

// The first reason that applies is the one told. The source is passed separately so that
// deleteSource can hand in none when its path is no longer the profile's.
std::optional<QString> SourceDeletion::blockReason(const Profile& profile, const std::optional<QString>& source) const {
    if (!profile.importedFrom || !source)
        return QStringLiteral("This profile wasn't copied from another folder.");
    // A copy may be reading this very folder; deleting it underneath would leave that copy incomplete.
    if (m_copyProgress.isCopying())
        return notice_texts::anotherCopyRuns();
    if (const std::optional<QString> reason = protectedFolderReason(*source, m_store.profilesRoot()))
        return reason;
    // Deleting a folder that holds a profile's folder, or lies inside one, takes live data with it.
    for (const Profile& other : m_store.profiles()) {
        // The loop does not skip the profile itself, so a source that overlaps its own folders is
        // refused too.
        if (sameOrNested(other.desktopDir, *source) || sameOrNested(other.codeDir, *source))
            return QStringLiteral("A profile uses this folder in place, so it can't be deleted.");
    }
    if (!files::exists(files::normalizePath(profile.desktopDir)))
        return QStringLiteral("This profile's own copy is missing, so the original is the only data left.");
    // Asks about the source, not the profile's own folder: the profile may run on its copy
    // meanwhile.
    if (m_engine.isDesktopFolderInUse(*source))
        return QStringLiteral("Quit the Claude that uses this folder first.");
    return std::nullopt;
}

bool SourceDeletion::check(const Profile& profile) {
    std::optional<QString> reason = blockReason(profile);
    if (!reason) {
        // blockReason has refused a profile without importedFrom, so there is a value here.
        const QString path = *profile.importedFrom;
        try {
            m_removalCheck(path);
        } catch (const Error& error) {
            reason = QStringLiteral("Can't delete: ") + failureText(error);
        }
    }
    // A pass stores an empty text, which clears the reason left by an earlier check.
    setError(reason.value_or(QString()));
    return !reason;
}

// True means the deletion has started, not that it worked; the outcome arrives later through the
// error text or the engine's notice. A busy object or an unknown profile returns false without
// setting an error.
bool SourceDeletion::deleteSource(const QUuid& profileId, const QString& path) {
    if (m_busy)
        return false;
    const std::optional<Profile> profile = m_store.profile(profileId);
    if (!profile)
        return false;
    // The checks concern the folder about to go, which the profile may no longer name.
    const std::optional<QString> source = profile->importedFrom == path ? profile->importedFrom : std::nullopt;
    // Asked again here, since a copy or a Claude may have started after check passed. A path the
    // profile no longer names arrives as no source and is refused.
    if (const std::optional<QString> reason = blockReason(*profile, source)) {
        setError(*reason);
        return false;
    }

    // Read before the removal, because afterwards there is no link left to ask about.
    const bool link = QFileInfo(path).isSymLink();
    // Set only after the last refusal, so no early return leaves the object busy.
    setBusy(true);
    // Handed back through the engine, which outlives the page: the outcome is recorded and told however the page went.
    runInBackground(
        &m_engine,
        [remover = m_remover, path]() -> std::optional<QString> {
            try {
                // Works on its own copies of the remover and the path, as this object may be
                // destroyed while it runs.
                remover(path);
            } catch (const Error& error) {
                return failureText(error);
            }
            return std::nullopt;
        },
        [deletion = QPointer<SourceDeletion>(this), &store = m_store, &engine = m_engine, profileId, path, link,
         name = profile->name](const std::optional<QString>& failure) {
            // The object may be gone by now, hence the guard on each use; the store and the engine
            // are held by reference and must still be alive.
            if (deletion)
                deletion->setBusy(false);
            if (failure) {
                if (deletion)
                    deletion->setError(QStringLiteral("Couldn't delete: ") + *failure);
                // A failure leaves importedFrom and the dismissed imports as they were, so the
                // deletion can be tried again.
                return;
            }
            // The profile as it is now, which may have been edited meanwhile.
            if (std::optional<Profile> now = store.profile(profileId); now && now->importedFrom == path) {
                // Without a source, offers and blockReason treat the profile as one that was never
                // copied.
                now->importedFrom.reset();
                store.update(*now);
            }
            // Recorded even when the profile has been removed or names another source by now.
            QSet<QString> dismissed = store.dismissedImports();
            dismissed.insert(path);
            store.setDismissedImports(dismissed);
            // Comes after both changes, so one save covers them.
            store.save();
            if (deletion)
                deletion->setError({});
            if (link)
                engine.post(QStringLiteral("Removed the link %1. The folder it points to was not deleted. %2 keeps "
                                           "its own copy.")
                                .arg(paths::homeRelative(path), notice_texts::quoted(name)));
            else
                engine.post(QStringLiteral("Deleted the original source folder. %1 keeps its own copy.")
                                .arg(notice_texts::quoted(name)));
        });
    return true;
}

void SourceDeletion::setBusy(bool busy) {
    // Repeating the current value emits nothing, so listeners hear only of changes.
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void SourceDeletion::setError(const QString& error) {
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

} // namespace quorvel
