#pragma once

#include "profiles/profile.h"

#include <QObject>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>

namespace quorvel {

class ProfileStore;
class ScheduledTimer;
class TimerScheduler;

// Brings the rest of the system in step with a profile's edits once a burst of them has settled: every edit
// replaces the profile's pending apply, which runs 350 ms after the last one, reads the profile afresh and rewrites
// the shell wrappers and the app copy, launcher and Dock tiles. It outlives the profile pages, so an apply that is
// pending when its page closes still runs.
class ProfileEditApplier final : public QObject {
    Q_OBJECT

public:
    // The expensive steps of an apply, replaceable by tests.
    struct Steps {
        std::function<void(const QList<Profile>&)> syncShellWrappers;
        std::function<void(const Profile&, bool running)> applyEdits;
        std::function<bool(const QUuid&)> isRunning;
    };

    static constexpr double delaySeconds = 0.35;

    // The app's applier over the shared store and engine.
    static ProfileEditApplier& shared();

    ProfileEditApplier(ProfileStore& store, TimerScheduler& timers, Steps steps, QObject* parent = nullptr);
    ~ProfileEditApplier() override;

    // Cancels the profile's pending apply and schedules a new one.
    void schedule(const QUuid& id);
    bool isPending(const QUuid& id) const;

private:
    void apply(const QUuid& id);

    ProfileStore& m_store;
    TimerScheduler& m_timers;
    Steps m_steps;
    std::map<QUuid, std::unique_ptr<ScheduledTimer>> m_pending;
};

} // namespace quorvel
