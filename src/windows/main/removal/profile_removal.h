#pragma once

#include "platform/prompter.h"
#include "profiles/profile.h"

#include <QObject>
#include <QSet>
#include <QUuid>

#include <map>
#include <memory>

namespace quorvel {

class CopyProgress;
class EngineAccess;
class ProfileJobs;
class ProfileQuitter;
class ProfileStore;
class ProfileTeardown;
class ScheduledTimer;
class TimerScheduler;

// How long a removal waits for a running profile to quit: this many looks, this far apart.
struct RemovalTimings {
    int quitChecks = 60;
    double quitCheckSeconds = 0.25;
};

// Removes a profile from the list: quits it first when it runs, takes its Dock tiles out, deletes its app copy and
// launcher, moves the folders the app created for it to the Trash when asked, removes it from the store and
// rewrites the shell commands. The removal itself runs as the profile's next job, once the job running for it (an
// edit being applied, a copy built for the Dock) has finished, so that no job writes for the profile after it has
// gone. It outlives the page that started it, so a wait for a quit ends on its own. Outcomes go to the engine's
// notice. Everything runs on the main thread.
class ProfileRemoval final : public QObject {
    Q_OBJECT

public:
    ProfileRemoval(ProfileStore& store, CopyProgress& copyProgress, EngineAccess& engine, ProfileQuitter& quitter,
                   ProfileTeardown& teardown, TimerScheduler& timers, ProfileJobs& jobs, RemovalTimings timings = {},
                   QObject* parent = nullptr);
    ~ProfileRemoval() override;

    // Whether the confirmation offers to move the profile's data to the Trash: one of its folders is app-owned.
    bool offersTrash(const Profile& profile) const;
    // The confirmation for the profile as it is now. Its buttons are the Trash choice (when offered), the list-only
    // choice and Cancel.
    AlertRequest confirmation(const Profile& profile) const;

    // Asks for confirmation through the prompter and removes the profile as the answer says. Nothing is asked while
    // the removal would be refused.
    void confirmAndRemove(const QUuid& id, Prompter& prompter);
    // Removes the profile, with its app-owned folders moved to the Trash when trash is set. A profile that runs is
    // asked to quit first and removed once it has; one that has not quit after the wait stays.
    void remove(const QUuid& id, bool trash);

    // Whether a removal of the profile waits for it to quit, or for its running job to finish.
    bool isWaiting(const QUuid& id) const;

signals:
    // The profile is gone from the store: its page should close.
    void removed(const QUuid& id);
    void waitingChanged();

private:
    struct Wait {
        Profile profile;
        bool trash = false;
        int checks = 0;
        std::unique_ptr<ScheduledTimer> timer;
    };

    // The reason a removal of the profile may not start now, posted as the notice; false when it may.
    bool refuse(const Profile& profile);
    void checkQuit(const QUuid& id);
    // Queues the removal behind the profile's running job.
    void performRemove(const Profile& profile, bool trash);
    // The removal, as the profile's job: the profile as stored then is removed, unless it runs again or a process
    // writes into a Code folder that would go to the Trash.
    void removeNow(const QUuid& id, bool trash);
    QString trashData(const Profile& profile);

    ProfileStore& m_store;
    CopyProgress& m_copyProgress;
    EngineAccess& m_engine;
    ProfileQuitter& m_quitter;
    ProfileTeardown& m_teardown;
    TimerScheduler& m_timers;
    ProfileJobs& m_jobs;
    const RemovalTimings m_timings;
    std::map<QUuid, Wait> m_waits;
    // Removals queued behind a running job of their profile.
    QSet<QUuid> m_queued;
};

} // namespace quorvel
