#pragma once

#include "removal_fakes.h"

#include "fake_clock.h"
#include "fake_prompter.h"
#include "fake_timer_scheduler.h"
#include "hook_recorder.h"

#include "profiles/data/copy_progress.h"
#include "profiles/profile_store.h"
#include "runtime/app_copy/profile_jobs.h"
#include "windows/main/removal/profile_removal.h"
#include "windows/main/removal/source_deletion.h"

#include <QMap>

#include <gtest/gtest.h>

namespace quorvel::testsupport {

// A removal over a store of the test's own home, a fake engine, the real teardown with its calls recorded, and
// timers the test fires.
class RemovalTest : public ::testing::Test {
protected:
    RemovalTest();

    // A profile whose folders the app made for it in the profiles folder, each holding a file.
    Profile addCreated(const QString& name);
    // A profile with the folders given, created with a file in each.
    Profile addProfile(const QString& name, const QString& desktopDir, const QString& codeDir);
    // Where the freedesktop Trash keeps the item of that name, and its record.
    static QString trashedItem(const QString& name);
    static QString trashInfo(const QString& name);
    // Every item in the Trash by the path it was trashed from, as its record gives it.
    static QMap<QString, QString> trashedItems();
    bool stored(const Profile& profile) const { return store.profile(profile.id).has_value(); }

    FakeClock clock{QDateTime::currentDateTimeUtc()};
    HookRecorder recorder;
    ProfileStore store;
    CopyProgress progress;
    FakeRemovalEngine engine;
    RecordingTeardown teardown;
    FakeTimerScheduler timers;
    ProfileJobs jobs;
    ProfileRemoval removal{store, progress, engine, engine, teardown, timers, jobs};
};

// A profile "Copy" made by copying the Claude data folder `source`, which it remembers, and the deletion of that
// folder.
class CopiedProfileTest : public RemovalTest {
protected:
    CopiedProfileTest();

    // The final step and the deletion it started, waited for: true when the folder was deleted.
    static bool deleteAndWait(SourceDeletion& which, const QUuid& id, const QString& path);

    QString source;
    Profile copy;
    SourceDeletion deletion{store, progress, engine};
};

} // namespace quorvel::testsupport
