/*
 * Sets up what an engine test runs on, and takes it down again. The constructor builds the store,
 * the settings and a workspace narrowed to applications inside the test home, but no engine, so a
 * test can add profiles and variables before startEngine. The waiting helpers then run the event
 * loop until the engine reports the state a test needs. The destructor removes the engine first,
 * then ends the processes left on the test home, and lets go of the workspace last.
 */
#include "engine_fixture.h"

#include "hang_deadline.h"
#include "leftover_processes.h"
#include "stored_profile.h"
#include "test_home.h"

#include "platform/file_ops.h"
#include "profiles/app_paths.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

namespace quorvel::testsupport {

HomeWorkspace::HomeWorkspace(Workspace& machine) : WorkspaceOver(machine), m_home(home()) {
    // This signal carries a bundle path and no application, so it needs a check of its own; the
    // three below share one signature and one forwarder.
    connect(&m_machine, &Workspace::willLaunchApplication, this, [this](const QString& bundlePath) {
        if (files::liesInside(bundlePath, m_home))
            emit willLaunchApplication(bundlePath);
    });
    const auto forward = [this](void (Workspace::*signal)(const RunningApplication&)) {
        connect(&m_machine, signal, this, [this, signal](const RunningApplication& app) {
            if (own(app))
                emit(this->*signal)(app);
        });
    };
    forward(&Workspace::didLaunchApplication);
    forward(&Workspace::didTerminateApplication);
    forward(&Workspace::didActivateApplication);
}

QList<RunningApplication> HomeWorkspace::runningApplications() {
    QList<RunningApplication> apps = m_machine.runningApplications();
    apps.removeIf([this](const RunningApplication& app) { return !own(app); });
    return apps;
}

std::optional<RunningApplication> HomeWorkspace::runningApplication(qint32 pid) {
    // A process from outside the test home is answered like one that does not exist.
    return own(m_machine.runningApplication(pid));
}

std::optional<RunningApplication> HomeWorkspace::frontmostApplication() {
    return own(m_machine.frontmostApplication());
}

std::optional<RunningApplication> HomeWorkspace::own(std::optional<RunningApplication> app) const {
    // An application without a bundle URL is dropped too, as nothing shows that it belongs to the
    // test.
    if (app && app->bundleURL && files::liesInside(*app->bundleURL, m_home))
        return app;
    return std::nullopt;
}

EngineTimings shortTimings() {
    EngineTimings timings;
    timings.refreshInterval = std::chrono::milliseconds(200);
    timings.youngStray = std::chrono::milliseconds(30000);
    timings.strayChecks = 40;
    timings.strayCheckInterval = std::chrono::milliseconds(50);
    timings.verifyDelay = std::chrono::milliseconds(300);
    // Six checks 50 ms apart span about 300 ms; the 40 stray checks above span 2 s.
    timings.restartChecks = 6;
    timings.restartCheckInterval = std::chrono::milliseconds(50);
    // A Claude the test changes is changed at once and whole.
    timings.claudeStillFor = std::chrono::milliseconds(0);
    return timings;
}

EngineTest::EngineTest() {
    claudeApp = makeFixtureApp(home() + QStringLiteral("/Applications"));
    store = std::make_unique<ProfileStore>(paths::profilesFileURL(), paths::profilesRootURL(), clock, recorder.hooks);
    settings = std::make_unique<AppSettings>(defaults, loginItem, activationPolicy, recorder.hooks);
    settings->setUseProfileIcons(false);
    defaults.setBool(QStringLiteral("explainedPermissionPrompts"), true);
    auto focus = std::make_unique<FakeWindowActivation>();
    // The machine takes ownership of the fake below; this plain pointer is valid only as long as
    // the machine lives.
    windows = focus.get();
    machine = std::make_unique<LinuxWorkspace>(std::move(focus), 100);
    workspace = std::make_unique<HomeWorkspace>(*machine);
}

EngineTest::~EngineTest() {
    engine.reset();
    // Each copied item waits for one permit, so a copy still held by a test would otherwise never
    // finish its task.
    copyGate.release(1000);
    // Whatever the engine started runs on the test home, whether or not it has written its record yet: end it and
    // reap it, so nothing outlives the test. A start the engine handed to a background task may still come in, and a
    // task may be waiting for a tool ended here, so both are looked at again until no task runs and no process is left.
    QThreadPool& pool = *QThreadPool::globalInstance();
    // The limit keeps a process that cannot be ended from hanging the suite.
    const QDeadlineTimer deadline(hangDeadlineMs);
    // Ending processes stands first in the condition so that it runs on each pass, also when tasks
    // are still active.
    while ((!endProcessesUsing(home()).isEmpty() || pool.activeThreadCount() > 0) && !deadline.hasExpired())
        pool.waitForDone(25);
    // The workspace refers to the machine, so it goes first.
    workspace.reset();
    machine.reset();
}

Profile EngineTest::addProfile(const QString& name, const QList<EnvVar>& env) {
    return addStoredProfile(*store, name, env);
}

Engine& EngineTest::startEngine(EngineTimings engineTimings) {
    // Kept because waitPastVerification must reckon with the delay this engine was given.
    timings = engineTimings;
    engine = std::make_unique<Engine>(*store, *settings, *workspace, defaults, prompter, clock, copies, timings);
    engine->start();
    return *engine;
}

// Needs startEngine first, as the engine does not exist before it.
std::optional<RunningApplication> EngineTest::waitUntilRunning(const Profile& profile, int timeoutMs) {
    if (!QTest::qWaitFor([&] { return engine->isRunning(profile); }, timeoutMs))
        return std::nullopt;
    return engine->running().value(profile.id);
}

bool EngineTest::refreshUntilClosed(const Profile& profile, int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            // Refreshing on each poll notices the end without waiting for the engine's own refresh
            // interval.
            engine->refresh();
            return !engine->isRunning(profile);
        },
        timeoutMs);
}

void EngineTest::waitPastVerification() {
    // A timer started now fires after the verification the launch already scheduled.
    bool passed = false;
    // With the short timings this fires after 300 + 50 = 350 ms, and the wait below gives up after
    // 5300 ms.
    QTimer::singleShot(timings.verifyDelay + std::chrono::milliseconds(50), [&passed] { passed = true; });
    EXPECT_TRUE(QTest::qWaitFor([&passed] { return passed; }, int(timings.verifyDelay.count()) + 5000));
}

// Counts starts, not running processes: after a restart that worked, a profile has two records,
// the first from a process that has ended. The data folder tells the profiles apart, since they
// all run the same fixture app.
QList<FixtureRecord> EngineTest::startsOf(const Profile& profile) {
    QList<FixtureRecord> starts;
    for (const FixtureRecord& record : fixtureRecords()) {
        if (record.dataDir == profile.desktopDir)
            starts.append(record);
    }
    return starts;
}

} // namespace quorvel::testsupport
