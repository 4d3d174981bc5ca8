/*
 * Carries a profile's edits from the delay to the applied signal. A scheduled edit passes through
 * a timer, then a job in the profile's queue, and then the steps that write to the system; an
 * immediate apply enters at the job and leaves the shell wrappers alone. Jobs and step callbacks
 * may outlive the applier, so they hold it through a QPointer, and each path through a job has to
 * end by calling its finished callback.
 */
#include "windows/profile_page/profile_edit_applier.h"

#include "platform/timer_scheduler.h"
#include "profiles/profile_store.h"
#include "runtime/app_copy/app_copy_upkeep.h"
#include "runtime/app_copy/profile_jobs.h"
#include "runtime/engine/engine.h"
#include "runtime/shell/shell_wrappers.h"

#include <QCoreApplication>
#include <QPointer>

namespace quorvel {

using namespace Qt::StringLiterals;

namespace {

// The kind of the profile's jobs that apply its edits: a newer one replaces one still waiting.
const QString applyKind = u"apply edits"_s;

} // namespace

ProfileEditApplier& ProfileEditApplier::shared() {
    // Built on the first call and owned by qApp, so the application object must exist by then, and
    // the pointer must not be used once qApp is destroyed.
    static ProfileEditApplier* const applier = [] {
        ProfileStore& store = ProfileStore::shared();
        Engine& engine = Engine::shared();
        // Created with empty steps that are filled in right after, because the applyEdits step
        // captures the new object itself.
        auto* created = new ProfileEditApplier(store, TimerScheduler::system(), ProfileJobs::shared(), {}, qApp);
        created->m_steps = {
            .syncShellWrappers = [](const QList<Profile>& profiles) { syncShellWrappers(profiles); },
            .applyEdits =
                [created, &store](const Profile& profile, bool running,
                                  std::function<void(const QString&, const QString&)> done) {
                    RuntimeManager::applyEdits(profile, running, created, std::move(done), store);
                },
            .isRunning = [&engine](const QUuid& id) { return engine.running().contains(id); },
            .notice = [&engine](const QString& text) { engine.setNotice(text); },
        };
        return created;
    }();
    return *applier;
}

ProfileEditApplier::ProfileEditApplier(ProfileStore& store, TimerScheduler& timers, ProfileJobs& jobs, Steps steps,
                                       QObject* parent)
    : QObject(parent), m_store(store), m_timers(timers), m_jobs(jobs), m_steps(std::move(steps)) {}

ProfileEditApplier::~ProfileEditApplier() = default;

void ProfileEditApplier::schedule(const QUuid& id) {
    // Assigning over the map entry destroys the earlier timer, which cancels its delay. Edits at
    // 0, 0.2 and 0.3 s thus lead to one apply, asked for at 0.65 s.
    m_pending[id] = m_timers.schedule(delaySeconds, [this, id] { delayEnded(id); });
}

bool ProfileEditApplier::isPending(const QUuid& id) const {
    return m_pending.contains(id);
}

void ProfileEditApplier::delayEnded(const QUuid& id) {
    const auto entry = m_pending.find(id);
    if (entry != m_pending.end()) {
        // The timer is still inside its own call here; it goes on the next turn of the event loop.
        std::shared_ptr<ScheduledTimer> fired(std::move(entry->second));
        // Erased before the request below, so isPending() is already false when the apply is asked
        // for.
        m_pending.erase(entry);
        QMetaObject::invokeMethod(
            this, [fired] {}, Qt::QueuedConnection);
    }
    request(id, std::nullopt, true);
}

void ProfileEditApplier::applyNow(const Profile& profile, bool running) {
    request(profile.id, running, false);
}

void ProfileEditApplier::request(const QUuid& id, std::optional<bool> running, bool syncWrappers) {
    m_jobs.run(
        id,
        [applier = QPointer<ProfileEditApplier>(this), id, running, syncWrappers](std::function<void()> finished) {
            // The applier may be gone by the time the job's turn comes; the job still has to
            // report its end.
            if (!applier) {
                finished();
                return;
            }
            applier->apply(id, running, syncWrappers, std::move(finished));
        },
        applyKind);
}

void ProfileEditApplier::apply(const QUuid& id, std::optional<bool> running, bool syncWrappers,
                               std::function<void()> finished) {
    // Read now rather than when the apply was asked for: an apply that waited applies what is stored last.
    const std::optional<Profile> profile = m_store.profile(id);
    // The profile was removed while the apply waited: the job ends without writing anything and
    // without the applied signal.
    if (!profile) {
        finished();
        return;
    }
    if (syncWrappers)
        m_steps.syncShellWrappers(m_store.profiles());
    // A running state handed in by the caller wins over the engine's answer, but value_or
    // evaluates its argument either way, so the isRunning step must be set even for applyNow().
    m_steps.applyEdits(
        *profile, running.value_or(m_steps.isRunning(id)),
        [applier = QPointer<ProfileEditApplier>(this), id, name = profile->name,
         finished = std::move(finished)](const QString& launcherError, const QString& menuEntryError) {
            if (applier) {
                if (!launcherError.isEmpty() && applier->m_steps.notice)
                    applier->m_steps.notice(u"Couldn't update the launcher of “%1”: %2"_s.arg(name, launcherError));
                else if (!menuEntryError.isEmpty() && applier->m_steps.notice)
                    applier->m_steps.notice(
                        u"Updated the launcher of “%1”. Its entry in the application menu couldn't be written: %2"_s
                            .arg(name, menuEntryError));
                // Sent after a failure too, and before the job is finished, so listeners react
                // while the profile's turn is still held.
                emit applier->applied(id);
            }
            finished();
        });
}

} // namespace quorvel
