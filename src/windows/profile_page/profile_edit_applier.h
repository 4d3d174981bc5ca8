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
// pending when its page closes still runs. Every apply that ends says so, whoever started it, so that a page shows
// the launcher and Dock tiles as they now are; one whose launcher could not be rebuilt tells the user why.
class ProfileEditApplier final : public QObject {
    Q_OBJECT

public:
    // The expensive steps of an apply, replaceable by tests.
    struct Steps {
        std::function<void(const QList<Profile>&)> syncShellWrappers;
        // Calls done once every step is over, with the message of what failed (empty when nothing did).
        std::function<void(const Profile&, bool running, std::function<void(const QString& error)> done)> applyEdits;
        std::function<bool(const QUuid&)> isRunning;
        // Shows the user one line.
        std::function<void(const QString&)> notice;
    };

    static constexpr double delaySeconds = 0.35;

    // The app's applier over the shared store and engine.
    static ProfileEditApplier& shared();

    ProfileEditApplier(ProfileStore& store, TimerScheduler& timers, Steps steps, QObject* parent = nullptr);
    ~ProfileEditApplier() override;

    // Cancels the profile's pending apply and schedules a new one.
    void schedule(const QUuid& id);
    bool isPending(const QUuid& id) const;
    // Applies the profile's saved edits at once, without the delay; for edits saved all together.
    void applyNow(const Profile& profile, bool running);

signals:
    // An apply for the profile has ended.
    void applied(const QUuid& id);

private:
    void apply(const QUuid& id);

    ProfileStore& m_store;
    TimerScheduler& m_timers;
    Steps m_steps;
    std::map<QUuid, std::unique_ptr<ScheduledTimer>> m_pending;
};

} // namespace quorvel
