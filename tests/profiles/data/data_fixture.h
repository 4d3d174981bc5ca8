#pragma once

#include "platform/error.h"
#include "profiles/data/copy_progress.h"
#include "profiles/data/copy_runner.h"
#include "profiles/data/profile_data.h"
#include "profiles/profile_store.h"

#include "fake_clock.h"
#include "hook_recorder.h"
#include "test_home.h"

#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quorvel::testsupport {

// A profile named so whose two folders lie in "<home>/<name>/"; nothing is created.
Profile profileIn(const QString& name);

// What an asynchronous operation handed back: a value, a bare success, or an error.
struct Reply {
    bool finished = false;
    std::optional<Error> error;
    std::optional<Profile> profile;
    std::optional<int> files;

    std::function<void()> done() {
        return [this] { finished = true; };
    }
    std::function<void(const Profile&)> doneWithProfile() {
        return [this](const Profile& p) {
            profile = p;
            finished = true;
        };
    }
    std::function<void(int)> doneWithCount() {
        return [this](int count) {
            files = count;
            finished = true;
        };
    }
    ProfileData::Failed failed() {
        return [this](const Error& e) {
            error = e;
            finished = true;
        };
    }
    bool wait() {
        return QTest::qWaitFor([this] { return finished; }, 60000);
    }
};

// An item copy that copies for real, then holds the copy task until the test opens the gate, so the test can look
// at a copy while it runs. The gate opens by itself when the fixture goes.
struct GatedCopy {
    QSemaphore gate;
    ~GatedCopy() { gate.release(1000); }
    CopyRunner::ItemCopy copy();
};

// A store, a progress object, a runner and the data operations over a temporary profiles folder, at a fixed time.
class DataFixture : public ::testing::Test {
protected:
    QString dataFolder = home() + QStringLiteral("/Library/Application Support/Quorvel");
    QString profilesRoot = dataFolder + QStringLiteral("/Profiles");
    FakeClock clock{QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC)};
    HookRecorder recorder;
    ProfileStore store{dataFolder + QStringLiteral("/profiles.json"), profilesRoot, clock, recorder.hooks};
    CopyProgress progress;
    QObject context;

    // The profile, appended to the store, with folders under the profiles folder holding a file each.
    Profile addProfile(const QString& name, const QString& slug);
    // Existing Claude data with a file in each folder.
    ImportCandidate makeCandidate(const QString& name, const QString& desktopDir, const QString& codeDir);
    QString backupSuffix() const;
};

} // namespace quorvel::testsupport
