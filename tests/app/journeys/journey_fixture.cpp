#include "journey_fixture.h"

#include "fixture_app.h"
#include "own_process.h"
#include "stored_profile.h"
#include "test_home.h"

#include "platform/background.h"
#include "platform/preferences_domain.h"
#include "platform/property_list.h"
#include "platform/prompter_hook.h"
#include "profiles/account/account_info.h"
#include "profiles/app_settings.h"
#include "profiles/profile_store.h"
#include "runtime/dock/dock_tiles.h"
#include "runtime/engine/engine.h"

#include <QApplication>
#include <QTest>
#include <QThreadPool>

namespace quorvel::testsupport {
namespace {

// The engine as the app starts it, once per process: the fixture Claude in place first, so that it finds it.
Engine& startedEngine() {
    // The static's initializer runs on the first call alone; a later App in the same process gets
    // the engine already started, and the Dock file and settings are not written again.
    static Engine& engine = []() -> Engine& {
        makeFixtureApp(home() + QStringLiteral("/Applications"));
        // The user's Dock, holding one app of the user's own.
        makeFolder(home() + QStringLiteral("/Library/Preferences"));
        const QVariantMap files =
            dockFileTile(QStringLiteral("/Applications/Files.app"), QStringLiteral("Files"), std::nullopt);
        plist::writeFile(home() + QStringLiteral("/Library/Preferences/com.apple.dock.plist"),
                         QVariantMap{{QStringLiteral("persistent-apps"), QVariantList{files}}}, plist::Format::Binary);
        // The first launch would otherwise stop to explain the system's permission prompts.
        PreferencesDomain::standardUserDefaults().setBool(QStringLiteral("explainedPermissionPrompts"), true);
        AppSettings::shared().setUseProfileIcons(false);
        Engine& shared = Engine::shared();
        shared.start();
        return shared;
    }();
    return engine;
}

} // namespace

// Member order matters: services refers to the members above it, and router, declared last, is
// destroyed first, while everything its windows were given still exists. The lambdas in services
// capture this, so an App must stay at one address.
struct JourneyTest::App {
    App();
    ~App();

    Engine& engine;
    EngineRunner runner;
    AccountInfoEmails emails;
    FakeKeepAwake keepAwake;
    RecordingDesktopServices desktop;
    ButtonPrompter prompter;
    ScriptedPanels setupPanels;
    QStringList chosenFolders;
    // Calls the app made to the outside, oldest first, one string each: opening a terminal for a
    // profile named Work appends "terminal Work".
    QStringList edge;
    AppWindowServices services;
    WindowRouter router;
};

JourneyTest::App::App()
    : engine(startedEngine()), runner(engine), emails(AccountInfo::shared()),
      services{
          .engine = engine,
          .runner = runner,
          .keepAwake = keepAwake,
          .emails = emails,
          .desktop = desktop,
          .restartDock = [this] { edge.append(QStringLiteral("restartDock")); },
          .openInTerminal = [this](const Profile& profile) { edge.append(QStringLiteral("terminal ") + profile.name); },
          .quitApp = [this] { edge.append(QStringLiteral("quitApp")); },
          .setupPanels = setupPanels,
          .chooseFolder = [this](const QString&, const QString& message) -> std::optional<QString> {
              // The message is recorded even when no folder is queued. With "/a" and "/b" queued,
              // the first two calls return them in that order and a third returns nullopt, as a
              // cancelled panel would.
              edge.append(QStringLiteral("choose folder ") + message);
              if (chosenFolders.isEmpty())
                  return std::nullopt;
              return chosenFolders.takeFirst();
          },
      } {
    PrompterHook::shared().install(&prompter);
    registerAppWindows(router, services);
}

JourneyTest::App::~App() {
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    // Windows that delete themselves on close have merely posted that deletion; deliver it now,
    // while the services they use are alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engine.quitAll();
    (void)QTest::qWaitFor([this] { return engine.running().isEmpty(); }, hangDeadlineMs);
    // Whatever still runs was started by this process: end it and reap it, so nothing outlives the test.
    {
        // The inner block makes the guard's destructor run here, before the store is emptied.
        ProcessGuard leftovers;
        for (const FixtureRecord& record : fixtureRecords())
            leftovers.add(record.pid);
    }
    ProfileStore::shared().setProfiles({});
    ProfileStore::shared().save();
    // The hook holds a pointer to a member of this App, which would dangle once the destructor
    // ends.
    PrompterHook::shared().install(nullptr);
    // A Dock restart (after a pin or a restored backup) looks for the Dock on a pool thread, and the pages measure
    // folders on another pool: the test must not end before they have.
    QThreadPool::globalInstance()->waitForDone(hangDeadlineMs);
    abandonablePool().waitForDone(hangDeadlineMs);
}

JourneyTest::JourneyTest() = default;

// Defined here because deleting an App needs its complete type.
JourneyTest::~JourneyTest() = default;

// When ranInOwnProcess() returns true, m_app stays null and no accessor may be called; a test body
// has to return first.
void JourneyTest::SetUp() {
    if (!ranInOwnProcess())
        m_app = std::make_unique<App>();
}

Engine& JourneyTest::engine() {
    return m_app->engine;
}

FakeKeepAwake& JourneyTest::keepAwake() {
    return m_app->keepAwake;
}

RecordingDesktopServices& JourneyTest::desktop() {
    return m_app->desktop;
}

ButtonPrompter& JourneyTest::prompter() {
    return m_app->prompter;
}

ScriptedPanels& JourneyTest::setupPanels() {
    return m_app->setupPanels;
}

QStringList& JourneyTest::chosenFolders() {
    return m_app->chosenFolders;
}

QStringList& JourneyTest::edge() {
    return m_app->edge;
}

const AppWindowServices& JourneyTest::services() {
    return m_app->services;
}

WindowRouter& JourneyTest::router() {
    return m_app->router;
}

Profile JourneyTest::addProfile(const QString& name) {
    return addStoredProfile(ProfileStore::shared(), name);
}

std::optional<Profile> JourneyTest::stored(const QUuid& id) const {
    return ProfileStore::shared().profile(id);
}

bool JourneyTest::waitUntilRunning(const Profile& profile, int timeoutMs) {
    return QTest::qWaitFor([&] { return engine().isRunning(profile); }, timeoutMs);
}

// True at once for a profile that never started, so wait for it to run before waiting for its end.
bool JourneyTest::waitUntilQuit(const Profile& profile, int timeoutMs) {
    return QTest::qWaitFor([&] { return !engine().isRunning(profile); }, timeoutMs);
}

// May return null after recording a failure: the ASSERT macros cannot be used in a function that
// returns a value, so the caller has to check.
QWidget* JourneyTest::openWindow(const QString& key) {
    QWidget* window = router().window(key);
    EXPECT_NE(window, nullptr) << key.toStdString();
    if (window) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window)) << key.toStdString();
    }
    return window;
}

} // namespace quorvel::testsupport
