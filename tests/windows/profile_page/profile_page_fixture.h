#pragma once

#include "fake_clock.h"
#include "fake_menu_bar_services.h"
#include "fake_timer_scheduler.h"
#include "hook_recorder.h"

#include "profiles/profile_store.h"
#include "runtime/app_copy/profile_jobs.h"
#include "ui/requests/ui_requests.h"
#include "windows/profile_page/page_engine.h"
#include "windows/profile_page/profile_edit_applier.h"
#include "windows/profile_page/profile_page_model.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

namespace quorvel::testsupport {

// Keeps the three sets as the test sets them and records every action.
class FakePageEngine final : public PageEngine {
public:
    QSet<QUuid> runningIds() const override { return running; }
    QSet<QUuid> pendingIds() const override { return pending; }
    QSet<QUuid> outdatedIds() const override { return outdated; }
    void open(const Profile& profile) override { calls.append(QStringLiteral("open ") + profile.name); }
    void quit(const Profile& profile) override { calls.append(QStringLiteral("quit ") + profile.name); }
    void restart(const Profile& profile) override { calls.append(QStringLiteral("restart ") + profile.name); }
    void forceQuit(const Profile& profile) override { calls.append(QStringLiteral("forceQuit ") + profile.name); }
    void bringToFront(const Profile& profile) override { calls.append(QStringLiteral("front ") + profile.name); }

    void set(const QSet<QUuid>& runningIds, const QSet<QUuid>& pendingIds = {}, const QSet<QUuid>& outdatedIds = {}) {
        running = runningIds;
        pending = pendingIds;
        outdated = outdatedIds;
        emit stateChanged();
    }

    QSet<QUuid> running;
    QSet<QUuid> pending;
    QSet<QUuid> outdated;
    QStringList calls;
};

// Background work that waits until the test finishes it, in any order.
class ManualBackground final {
public:
    struct Job {
        std::function<void()> work;
        std::function<void()> then;
    };

    std::function<void(QObject*, std::function<void()>, std::function<void()>)> runner() {
        return [this](QObject*, std::function<void()> work, std::function<void()> then) {
            jobs.append({std::move(work), std::move(then)});
        };
    }
    // Runs the job and hands its result back, as the thread pool and the main thread would.
    void finish(qsizetype index) {
        const Job job = jobs.takeAt(index);
        job.work();
        job.then();
    }
    // Finishes the oldest job until none is left (also those started meanwhile).
    void drain() {
        while (!jobs.isEmpty())
            finish(0);
    }

    QList<Job> jobs;
};

// A store in the temporary home, the fake engine and addresses, manual background work and timers, and recorders
// for every outside call of the page.
struct ProfilePageFixture {
    ProfilePageFixture();
    ~ProfilePageFixture();

    Profile addProfile(const QString& name, const QList<EnvVar>& env = {});
    // A page model for the id; its background work waits in `background`.
    std::unique_ptr<ProfilePageModel> makeModel(const QUuid& id);

    FakeClock clock{QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC)};
    HookRecorder recorder;
    std::unique_ptr<ProfileStore> store;
    FakePageEngine engine;
    FakeAccountEmails emails;
    UIRequests requests;
    FakeTimerScheduler timers;
    ProfileJobs jobs;
    ManualBackground background;

    // What the outside calls were given.
    QList<QList<Profile>> wrapperSyncs;
    QList<std::pair<Profile, bool>> applied;
    // The applies not yet ended, each ended by calling it with the errors it met of the launcher and of its menu entry
    // (empty for none).
    QList<std::function<void(const QString&, const QString&)>> pendingApplies;
    QStringList notices;
    QStringList measured;
    QStringList scanned;
    QStringList revealed;
    QStringList copied;
    QStringList terminals;
    QList<Profile> checked;
    // What the scripted services answer.
    QMap<QString, qint64> sizes;
    QMap<QString, TokenUsage::Totals> usages;
    QList<IsolationCheck::Item> checkResult;
    QStringList dockEntries;
    bool launcherExists = false;
    // How often the page asked for its Dock tiles.
    int dockReads = 0;
    // Where the page watches the Dock's list.
    QString dockFile;
    int onGoneCalls = 0;

    std::unique_ptr<ProfileEditApplier> applier;
};

} // namespace quorvel::testsupport
