#include "windows/main/profile_actions/engine_access.h"
#include "windows/main/profile_actions/notice_texts.h"
#include "windows/main/removal/profile_removal.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/timer_scheduler.h"
#include "profiles/app_paths.h"
#include "profiles/data/copy_progress.h"
#include "profiles/failure_text.h"
#include "profiles/profile_store.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/app_copy/profile_jobs.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/dock/dock_pinning.h"
#include "windows/main/removal/removal_folders.h"
#include "windows/main/removal/removal_services.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace quorvel {
namespace {

// The system's reason alone when the failure is the folder's own, which the message names already; else the failure
// as every message tells it.
QString reasonOf(const Error& error, const QString& path) {
    return error.path() == path ? error.reason() : failureText(error);
}

} // namespace

ProfileRemoval::ProfileRemoval(ProfileStore& store, CopyProgress& copyProgress, EngineAccess& engine,
                               ProfileQuitter& quitter, ProfileTeardown& teardown, TimerScheduler& timers,
                               ProfileJobs& jobs, RemovalTimings timings, QObject* parent)
    : QObject(parent), m_store(store), m_copyProgress(copyProgress), m_engine(engine), m_quitter(quitter),
      m_teardown(teardown), m_timers(timers), m_jobs(jobs), m_timings(timings) {}

ProfileRemoval::~ProfileRemoval() = default;

bool ProfileRemoval::offersTrash(const Profile& profile) const {
    return removal::isAppOwned(profile.desktopDir, m_store.profilesRoot()) ||
           removal::isAppOwned(profile.codeDir, m_store.profilesRoot());
}

AlertRequest ProfileRemoval::confirmation(const Profile& profile) const {
    AlertRequest request;
    request.message = QStringLiteral("Remove %1?").arg(notice_texts::quoted(profile.name));
    request.informativeText =
        QStringLiteral("Your original Claude folders are never touched. Trash only moves folders that Quorvel created "
                       "itself; a folder you adopted in place is never trashed, only unlinked. A running profile is "
                       "quit first.");
    if (offersTrash(profile))
        request.buttons.append(QStringLiteral("Remove and Move Its Data to the Trash"));
    request.buttons.append(QStringLiteral("Remove from List Only (keep the data on disk)"));
    request.buttons.append(QStringLiteral("Cancel"));
    // Return must never remove.
    request.defaultButton = -1;
    request.cancelButton = int(request.buttons.size()) - 1;
    request.warning = true;
    return request;
}

void ProfileRemoval::confirmAndRemove(const QUuid& id, Prompter& prompter) {
    const std::optional<Profile> profile = m_store.profile(id);
    if (!profile || refuse(*profile))
        return;
    const AlertRequest request = confirmation(*profile);
    const int answer = prompter.ask(request);
    if (answer < 0 || answer >= request.cancelButton)
        return;
    const bool trash = offersTrash(*profile) && answer == 0;
    remove(id, trash);
}

void ProfileRemoval::remove(const QUuid& id, bool trash) {
    const std::optional<Profile> profile = m_store.profile(id);
    if (!profile || refuse(*profile))
        return;
    if (!m_engine.isRunning(*profile)) {
        performRemove(*profile, trash);
        return;
    }
    m_quitter.quit(*profile);
    m_engine.post(QStringLiteral("Quitting %1 before removing…").arg(notice_texts::quoted(profile->name)));
    m_waits[id] = Wait{*profile, trash, 0, nullptr};
    emit waitingChanged();
    checkQuit(id);
}

bool ProfileRemoval::isWaiting(const QUuid& id) const {
    return m_waits.contains(id) || m_queued.contains(id);
}

bool ProfileRemoval::refuse(const Profile& profile) {
    // Queued already: the profile goes once its running job has finished.
    if (m_queued.contains(profile.id))
        return true;
    // A second Remove while the first waits for the quit would remove twice.
    if (isWaiting(profile.id)) {
        m_engine.post(QStringLiteral("Quitting %1 before removing…").arg(notice_texts::quoted(profile.name)));
        return true;
    }
    // A long copy may be reading or writing this profile's folders.
    if (m_copyProgress.isCopying()) {
        m_engine.post(notice_texts::anotherCopyRuns());
        return true;
    }
    return false;
}

void ProfileRemoval::checkQuit(const QUuid& id) {
    Wait& wait = m_waits.at(id);
    if (wait.checks < m_timings.quitChecks && m_engine.isRunning(wait.profile)) {
        ++wait.checks;
        // The next look runs from the event loop, not from inside the timer that fires, which it replaces.
        wait.timer = m_timers.schedule(m_timings.quitCheckSeconds, [this, id] {
            QTimer::singleShot(0, this, [this, id] {
                m_quitter.refresh();
                checkQuit(id);
            });
        });
        return;
    }
    const Profile profile = wait.profile;
    const bool trash = wait.trash;
    m_waits.erase(id);
    emit waitingChanged();
    if (m_engine.isRunning(profile)) {
        m_engine.post(QStringLiteral("%1 didn't quit. Save your work, quit it, then remove it.")
                          .arg(notice_texts::quoted(profile.name)));
        return;
    }
    if (m_copyProgress.isCopying()) {
        m_engine.post(notice_texts::anotherCopyRuns());
        return;
    }
    performRemove(profile, trash);
}

void ProfileRemoval::performRemove(const Profile& profile, bool trash) {
    if (m_engine.isRunning(profile))
        return;
    m_queued.insert(profile.id);
    emit waitingChanged();
    m_jobs.run(profile.id,
               [removal = QPointer<ProfileRemoval>(this), id = profile.id, trash](std::function<void()> finished) {
                   if (removal) {
                       removal->m_queued.remove(id);
                       emit removal->waitingChanged();
                       removal->removeNow(id, trash);
                   }
                   finished();
               });
}

void ProfileRemoval::removeNow(const QUuid& id, bool trash) {
    // Renamed, or given other folders, by the job it waited for; removed already by a removal queued before it.
    const std::optional<Profile> stored = m_store.profile(id);
    if (!stored || m_engine.isRunning(*stored))
        return;
    const Profile& profile = *stored;
    // Trashed under it, its folder would take along what it writes next, or come back half made.
    if (trash && removal::isAppOwned(profile.codeDir, m_store.profilesRoot())) {
        if (const std::optional<QString> user = m_engine.codeFolderUser(profile.codeDir)) {
            m_engine.post(notice_texts::codeFolderInUse(profile.name, *user) +
                          QStringLiteral(" Quit it first, then remove the profile."));
            return;
        }
    }
    // The launcher's tiles too where it no longer is, so that no tile of the profile is left pointing at nothing.
    QStringList tiles{RuntimeManager::copyAppPath(profile), launcherPath(profile)};
    for (const QString& tile : launcherTiles(profile)) {
        if (!tiles.contains(tile))
            tiles.append(tile);
    }
    m_teardown.unpinFromDock(tiles);
    m_teardown.removeAppCopy(profile);
    m_teardown.removeLauncher(profile);

    const QString message = trash ? trashData(profile)
                                  : QStringLiteral("Removed %1 from the list. Its data folders were kept.")
                                        .arg(notice_texts::quoted(profile.name));
    // A removal that is not in the file is undone at the next start: that comes first.
    if (const std::optional<ProfileStore::SaveFailure> failure = m_store.remove(profile.id)) {
        QString told = ProfileStore::describe(*failure) +
                       QStringLiteral(" %1 comes back at the next start.").arg(notice_texts::quoted(profile.name));
        if (trash)
            told += u' ' + message;
        m_engine.post(told);
    } else {
        m_engine.post(message);
    }
    m_teardown.syncShellWrappers(m_store.profiles());
    emit removed(profile.id);
}

QString ProfileRemoval::trashData(const Profile& profile) {
    const QString root = m_store.profilesRoot();
    struct Tried {
        removal::TrashTarget target;
        std::optional<QString> failure;
    };
    QList<Tried> tried;
    for (const removal::TrashTarget& target : removal::trashTargets(profile, m_store.profiles(), root)) {
        // The Code folder may have gone with the Desktop folder, the parent with both.
        if (!files::exists(target.path, files::Links::DoNotFollow))
            continue;
        if (target.keptFor) {
            tried.append({target, QStringLiteral("another profile, %1, keeps its data inside it")
                                      .arg(notice_texts::quoted(*target.keptFor))});
            continue;
        }
        try {
            m_teardown.moveToTrash(target.path);
            tried.append({target, std::nullopt});
        } catch (const Error& error) {
            tried.append({target, reasonOf(error, target.path)});
        }
    }

    // A folder that could not go alone (a read-only one cannot be moved to another folder) still reached the Trash
    // when its parent went there after it.
    const auto wentWithParent = [&tried](const Tried& item) {
        return std::any_of(tried.cbegin(), tried.cend(), [&item](const Tried& other) {
            return !other.failure && files::liesInside(item.target.path, other.target.path);
        });
    };
    QStringList failures;
    QStringList trashed;
    for (const Tried& item : tried) {
        if (item.failure && !wentWithParent(item))
            failures.append(item.target.label + QStringLiteral(": ") + *item.failure);
        else if (!item.failure)
            trashed.append(notice_texts::quoted(item.target.label));
    }

    const QString name = notice_texts::quoted(profile.name);
    if (!failures.isEmpty()) {
        QString message = QStringLiteral("Removed %1, but some data could not be moved to the Trash: %2.")
                              .arg(name, failures.join(QStringLiteral("; ")));
        if (!trashed.isEmpty())
            message +=
                (trashed.size() == 1 ? QStringLiteral(" %1 is in the Trash.") : QStringLiteral(" %1 are in the Trash."))
                    .arg(trashed.join(QStringLiteral(" and ")));
        return message + QStringLiteral(" Look in Finder: %1.").arg(paths::homeRelative(root));
    }
    if (!offersTrash(profile))
        return QStringLiteral("Removed %1. Its data lives in your original Claude folders, so nothing was trashed.")
            .arg(name);
    return QStringLiteral("Removed %1 and moved its data to the Trash.").arg(name);
}

} // namespace quorvel
