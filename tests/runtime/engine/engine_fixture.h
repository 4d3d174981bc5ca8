#pragma once

#include "platform/clock.h"
#include "platform/linux/linux_workspace.h"
#include "platform/preferences_domain.h"
#include "platform/data_copy.h"
#include "profiles/app_settings.h"
#include "profiles/data/copy_progress.h"
#include "profiles/data/copy_runner.h"
#include "profiles/profile_store.h"
#include "runtime/engine/engine.h"

#include "fake_clock.h"
#include "fake_login_item.h"
#include "fake_prompter.h"
#include "fake_window_activation.h"
#include "fixture_app.h"
#include "hang_deadline.h"
#include "hook_recorder.h"
#include "recording_activation_policy.h"

#include <QSemaphore>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::testsupport {

// Timings short enough for tests, long enough for a fixture process to start.
EngineTimings shortTimings();

// A workspace that hands every call to another; a test's workspace changes only what it must.
class WorkspaceOver : public Workspace {
public:
    explicit WorkspaceOver(Workspace& machine) : m_machine(machine) {}

    QList<RunningApplication> runningApplications() override { return m_machine.runningApplications(); }
    std::optional<RunningApplication> runningApplication(qint32 pid) override {
        return m_machine.runningApplication(pid);
    }
    std::optional<RunningApplication> frontmostApplication() override { return m_machine.frontmostApplication(); }
    bool isTerminated(const RunningApplication& app) override { return m_machine.isTerminated(app); }
    bool terminate(const RunningApplication& app) override { return m_machine.terminate(app); }
    bool forceTerminate(const RunningApplication& app) override { return m_machine.forceTerminate(app); }
    bool activate(const RunningApplication& app) override { return m_machine.activate(app); }
    RunningApplication openApplication(const QString& bundlePath, const OpenConfiguration& configuration) override {
        return m_machine.openApplication(bundlePath, configuration);
    }
    RunningApplication openAgain(const RunningApplication& app, const OpenConfiguration& configuration) override {
        return m_machine.openAgain(app, configuration);
    }

protected:
    Workspace& m_machine;
};

// The workspace of this machine as far as the test's own applications go: those whose bundle lies in the test's home.
// Other tests and the user run Claude too, and an engine under test must map and count only what its test started.
class HomeWorkspace final : public WorkspaceOver {
public:
    explicit HomeWorkspace(Workspace& machine);

    QList<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> runningApplication(qint32 pid) override;
    std::optional<RunningApplication> frontmostApplication() override;

private:
    std::optional<RunningApplication> own(std::optional<RunningApplication> app) const;

    QString m_home;
};

// An engine over a store, settings and user defaults of the test's own, the workspace of the test's own applications
// with a scripted window focus, a fake prompter and the fixture Claude installed in the test home. Every process it
// started is ended and reaped when the test ends.
class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    // Adds a profile with folders in the test home and the given variables, and saves the store.
    Profile addProfile(const QString& name, const QList<EnvVar>& env = {});
    // Creates the engine (with these timings) and starts it.
    Engine& startEngine(EngineTimings timings = shortTimings());
    // Waits until the profile runs and gives its application.
    std::optional<RunningApplication> waitUntilRunning(const Profile& profile, int timeoutMs = hangDeadlineMs);
    // Refreshes the engine until the profile no longer runs; false when it still does after timeoutMs.
    bool refreshUntilClosed(const Profile& profile, int timeoutMs = hangDeadlineMs);
    // Lets the event loop run until the engine's verification of a launch made now has happened.
    void waitPastVerification();
    // The fixture records of starts whose data folder is the profile's.
    QList<FixtureRecord> startsOf(const Profile& profile);

    QString claudeApp;
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    HookRecorder recorder;
    PreferencesDomain defaults{QStringLiteral("com.quorvel.engine-test")};
    FakeLoginItem loginItem;
    RecordingActivationPolicy activationPolicy;
    std::unique_ptr<ProfileStore> store;
    std::unique_ptr<AppSettings> settings;
    FakeWindowActivation* windows = nullptr;
    std::unique_ptr<LinuxWorkspace> machine;
    std::unique_ptr<HomeWorkspace> workspace;
    FakePrompter prompter;
    // Long copies of profile data; each item copied holds its copy task until the test releases copyGate.
    QSemaphore copyGate;
    CopyProgress copyProgress;
    CopyRunner copies{copyProgress, [this](const QString& source, const QString& destination) {
                          files::copyDataItem(source, destination);
                          copyGate.acquire();
                      }};
    std::unique_ptr<Engine> engine;
    EngineTimings timings;
};

} // namespace quorvel::testsupport
