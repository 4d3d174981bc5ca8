#include "windows/profile_page/profile_edit_applier.h"

#include "platform/timer_scheduler.h"
#include "profiles/profile_store.h"
#include "runtime/app_copy/app_copy_upkeep.h"
#include "runtime/engine/engine.h"
#include "runtime/shell/shell_wrappers.h"

#include <QCoreApplication>
#include <QPointer>

namespace quorvel {

using namespace Qt::StringLiterals;

ProfileEditApplier& ProfileEditApplier::shared() {
    static ProfileEditApplier* const applier = [] {
        ProfileStore& store = ProfileStore::shared();
        Engine& engine = Engine::shared();
        auto* created = new ProfileEditApplier(store, TimerScheduler::system(), {}, qApp);
        created->m_steps = {
            .syncShellWrappers = [](const QList<Profile>& profiles) { syncShellWrappers(profiles); },
            .applyEdits =
                [created, &store](const Profile& profile, bool running, std::function<void(const QString&)> done) {
                    RuntimeManager::applyEdits(profile, running, created, std::move(done), store);
                },
            .isRunning = [&engine](const QUuid& id) { return engine.running().contains(id); },
            .notice = [&engine](const QString& text) { engine.setNotice(text); },
        };
        return created;
    }();
    return *applier;
}

ProfileEditApplier::ProfileEditApplier(ProfileStore& store, TimerScheduler& timers, Steps steps, QObject* parent)
    : QObject(parent), m_store(store), m_timers(timers), m_steps(std::move(steps)) {}

ProfileEditApplier::~ProfileEditApplier() = default;

void ProfileEditApplier::schedule(const QUuid& id) {
    m_pending[id] = m_timers.schedule(delaySeconds, [this, id] { apply(id); });
}

bool ProfileEditApplier::isPending(const QUuid& id) const {
    return m_pending.contains(id);
}

void ProfileEditApplier::apply(const QUuid& id) {
    const auto entry = m_pending.find(id);
    if (entry != m_pending.end()) {
        // The timer is still inside its own call here; it goes on the next turn of the event loop.
        std::shared_ptr<ScheduledTimer> fired(std::move(entry->second));
        m_pending.erase(entry);
        QMetaObject::invokeMethod(
            this, [fired] {}, Qt::QueuedConnection);
    }
    const std::optional<Profile> profile = m_store.profile(id);
    if (!profile)
        return;
    m_steps.syncShellWrappers(m_store.profiles());
    applyNow(*profile, m_steps.isRunning(id));
}

void ProfileEditApplier::applyNow(const Profile& profile, bool running) {
    m_steps.applyEdits(
        profile, running,
        [applier = QPointer<ProfileEditApplier>(this), id = profile.id, name = profile.name](const QString& error) {
            if (!applier)
                return;
            if (!error.isEmpty() && applier->m_steps.notice)
                applier->m_steps.notice(u"Couldn't update the launcher of “%1”: %2"_s.arg(name, error));
            emit applier->applied(id);
        });
}

} // namespace quorvel
