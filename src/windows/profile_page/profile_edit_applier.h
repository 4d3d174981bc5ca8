#pragma once

#include "profiles/profile.h"

#include <QObject>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvel {

class ProfileJobs;
class ProfileStore;
class ScheduledTimer;
class TimerScheduler;

// Brings the rest of the system in step with a profile's edits once a burst of them has settled: every edit
// replaces the profile's pending apply, which is asked for 350 ms after the last one. An apply is one of the
// profile's jobs: it waits for the one running (an earlier apply, a launcher write), and a newer apply replaces one
// still waiting. When its turn comes it reads the profile afresh and rewrites the shell wrappers and the app copy,
// launcher and Dock tiles, so applies never overlap and the last one applies what is stored last. It outlives the
// profile pages, so an apply that is pending when its page closes still runs. Every apply that ends says so, whoever
// started it, so that a page shows the launcher and Dock tiles as they now are; one whose launcher or menu entry
// could not be written tells the user which.
class ProfileEditApplier final : public QObject {
    Q_OBJECT

public:
    // The expensive steps of an apply, replaceable by tests.
    struct Steps {
        std::function<void(const QList<Profile>&)> syncShellWrappers;
        // Calls done once every step is over, with why the launcher, or else only its menu entry, could not be
        // written (each empty when it was).
        std::function<void(const Profile&, bool running,
                           std::function<void(const QString& launcherError, const QString& menuEntryError)> done)>
            applyEdits;
        std::function<bool(const QUuid&)> isRunning;
        // Shows the user one line.
        std::function<void(const QString&)> notice;
    };

    static constexpr double delaySeconds = 0.35;

    // The app's applier over the shared store, engine and profile jobs.
    static ProfileEditApplier& shared();

    ProfileEditApplier(ProfileStore& store, TimerScheduler& timers, ProfileJobs& jobs, Steps steps,
                       QObject* parent = nullptr);
    ~ProfileEditApplier() override;

    // Cancels the profile's pending apply and schedules a new one.
    void schedule(const QUuid& id);
    // The delay of the profile's apply is running.
    bool isPending(const QUuid& id) const;
    // Asks at once for an apply of the profile's saved edits, with running as it was when they were saved; for edits
    // saved all together, after which the shell wrappers were rewritten already.
    void applyNow(const Profile& profile, bool running);

signals:
    // An apply for the profile has ended.
    void applied(const QUuid& id);

private:
    void delayEnded(const QUuid& id);
    // Asks for an apply in the profile's turn; none means whether it runs is asked when the turn comes.
    void request(const QUuid& id, std::optional<bool> running, bool syncWrappers);
    void apply(const QUuid& id, std::optional<bool> running, bool syncWrappers, std::function<void()> finished);

    ProfileStore& m_store;
    TimerScheduler& m_timers;
    ProfileJobs& m_jobs;
    Steps m_steps;
    std::map<QUuid, std::unique_ptr<ScheduledTimer>> m_pending;
};

} // namespace quorvel
