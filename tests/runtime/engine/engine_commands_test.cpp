#include "engine_fixture.h"
#include "hand_over_probe.h"
#include "hang_deadline.h"
#include "scoped_variable.h"
#include "shell_run.h"
#include "test_home.h"
#include "unprivileged_run.h"

#include "platform/file_ops.h"
#include "platform/system_beep.h"
#include "platform/tools.h"
#include "profiles/app_paths.h"
#include "runtime/claude/process_inspection.h"
#include "runtime/shell/profile_variables.h"

#include <QSignalSpy>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

constexpr int timeout = hangDeadlineMs;

TEST_F(EngineTest, RestartReopensAProfileThatQuitsAndReportsOneThatDoesNot) {
    const Profile calm = addProfile(QStringLiteral("Calm"));
    const Profile stubborn =
        addProfile(QStringLiteral("Stubborn"),
                   {{QUuid::createUuid(), QString::fromLatin1(fixtureIgnoreTermVariable), QStringLiteral("1")}});
    Engine& engine = startEngine();

    // A profile that does not run is just opened.
    engine.restart(calm);
    const std::optional<RunningApplication> first = waitUntilRunning(calm);
    ASSERT_TRUE(first);
    // A process asked to quit before it wrote its record leaves none behind.
    ASSERT_TRUE(QTest::qWaitFor([&] { return startsOf(calm).size() == 1; }, timeout));
    engine.restart(calm);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return engine.isRunning(calm) &&
                   engine.running().value(calm.id).processIdentifier != first->processIdentifier;
        },
        timeout));
    // The new process writes its record a moment after the engine sees it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return startsOf(calm).size() == 2; }, timeout));

    engine.open(stubborn);
    const std::optional<RunningApplication> app = waitUntilRunning(stubborn);
    ASSERT_TRUE(app);
    // Its record says it ignores SIGTERM by now; before that a SIGTERM would still end it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return startsOf(stubborn).size() == 1; }, timeout));
    engine.restart(stubborn);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return (engine.notice()) ==
                   (QStringLiteral("“Stubborn” didn't quit. Save your work, quit it, then open it again."));
        },
        timeout));
    EXPECT_FALSE(workspace->isTerminated(*app));
    EXPECT_EQ(startsOf(stubborn).size(), 1);

    engine.forceQuit(stubborn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.isRunning(stubborn); }, timeout));
    EXPECT_TRUE(workspace->isTerminated(*app));
}

// The kernel takes an ending Claude's executable and arguments away before it has ended. Until it has, it still runs
// its profile: an open only brings it to the front, and the listing agrees with the wait for its end.
TEST_F(EngineTest, AClaudeOnItsWayOutRunsItsProfileUntilItHasEnded) {
    const Profile profile =
        addProfile(QStringLiteral("Work"),
                   {{QUuid::createUuid(), QString::fromLatin1(fixtureEndSlowlyVariable), QStringLiteral("1")}});
    runUnprivileged([&] {
        Engine& engine = startEngine();
        engine.open(profile);
        const std::optional<RunningApplication> app = waitUntilRunning(profile);
        ASSERT_TRUE(app);
        ProcessGuard guard;
        guard.add(app->processIdentifier);
        // Its record says it ends slowly by now.
        ASSERT_TRUE(QTest::qWaitFor([&] { return startsOf(profile).size() == 1; }, timeout));
        engine.quit(profile);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !processArgsAndEnv(app->processIdentifier); }, timeout));

        engine.refresh();
        EXPECT_EQ(engine.running().value(profile.id).processIdentifier, app->processIdentifier);
        EXPECT_FALSE(workspace->isTerminated(*app));
        windows->activated.clear();
        engine.open(profile);
        EXPECT_TRUE(engine.pending().isEmpty());
        EXPECT_EQ(windows->activated, QList<qint32>{app->processIdentifier});

        engine.forceQuit(profile);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.isRunning(profile); }, timeout));
        EXPECT_TRUE(workspace->isTerminated(*app));
        EXPECT_EQ(startsOf(profile).size(), 1);
    });
}

TEST_F(EngineTest, OpenAllOpensTheClosedProfilesAndQuitAllQuitsThemAll) {
    const Profile a = addProfile(QStringLiteral("A"));
    const Profile b = addProfile(QStringLiteral("B"));
    const Profile c = addProfile(QStringLiteral("C"));
    Engine& engine = startEngine();
    engine.open(b);
    const std::optional<RunningApplication> runningB = waitUntilRunning(b);
    ASSERT_TRUE(runningB);

    engine.openAll();
    EXPECT_EQ(engine.pending(), (ProfileIdSet{a.id, c.id}));
    ASSERT_TRUE(waitUntilRunning(a));
    ASSERT_TRUE(waitUntilRunning(c));
    EXPECT_EQ(engine.running().value(b.id).processIdentifier, runningB->processIdentifier);
    EXPECT_EQ(startsOf(b).size(), 1);
    waitPastVerification();
    EXPECT_EQ(engine.notice(), QString());

    engine.quitAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.running().isEmpty(); }, timeout));
    // Nothing to quit: nothing happens.
    engine.quit(a);
    engine.forceQuit(a);
    EXPECT_EQ(engine.notice(), QString());
}

TEST_F(EngineTest, LinksOfTheAppsOwnSchemeOpenOrQuitTheNamedProfile) {
    const Profile profile = addProfile(QStringLiteral("Deep Work"));
    const QString id = paths::shortId(profile.id);
    Engine& engine = startEngine();
    QSignalSpy activation(&engine, &Engine::appActivationRequested);
    const QString missing = QStringLiteral("That launcher belongs to a profile that no longer exists. Delete the "
                                           "launcher, or create a new one from the profile's page.");

    // Running: "quit" quits, any other host (or none) opens, which only brings it to the front. A link has a host only
    // where "//" follows the scheme's colon.
    engine.handleURL(QStringLiteral("quorvel://open?profile=") + id);
    const std::optional<RunningApplication> app = waitUntilRunning(profile);
    ASSERT_TRUE(app);
    ASSERT_TRUE(QTest::qWaitFor([&] { return startsOf(profile).size() == 1; }, timeout));
    for (const QString& url :
         {QStringLiteral("QUORVEL://open?profile=DEEP%20WORK"), QStringLiteral("quorvel://QUIT?profile=") + id,
          QStringLiteral("quorvel:?profile=") + id, QStringLiteral("quorvel://anything?x=1&profile=deep%20work"),
          QStringLiteral("quorvel:?profile=") + id + QStringLiteral("&x=://quit"),
          QStringLiteral("quorvel:/quit?profile=") + id, QStringLiteral("quorvel:quit?profile=") + id,
          QStringLiteral("quorvel:quit?profile=") + id + QStringLiteral("#://quit"),
          QStringLiteral("quorvel://open?profile=") + id + QStringLiteral("&then=quorvel://quit")}) {
        windows->activated.clear();
        engine.handleURL(url);
        EXPECT_EQ(windows->activated, QList<qint32>{app->processIdentifier}) << qPrintable(url);
    }
    EXPECT_TRUE(engine.isRunning(profile));
    EXPECT_EQ(engine.notice(), QString());

    engine.handleURL(QStringLiteral("Quorvel://quit?profile=") + id.toUpper());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.isRunning(profile); }, timeout));

    for (const QString& url :
         {QStringLiteral("quorvel://open"), QStringLiteral("quorvel://open?profile="),
          QStringLiteral("quorvel://open?Profile=") + id, QStringLiteral("quorvel://open?profile=nobody")}) {
        engine.setNotice({});
        const qsizetype before = activation.count();
        engine.handleURL(url);
        EXPECT_EQ(engine.notice(), missing) << qPrintable(url);
        EXPECT_EQ(activation.count(), before + 1);
    }

    engine.setNotice({});
    for (const QString& url : {QStringLiteral("https://example.com/?profile=") + id, QStringLiteral("no scheme")})
        engine.handleURL(url);
    EXPECT_EQ(engine.notice(), QString());
    EXPECT_TRUE(engine.pending().isEmpty());
    EXPECT_EQ(startsOf(profile).size(), 1);
}

TEST_F(EngineTest, ATerminalThatCannotBeStartedIsTheNotice) {
    const Profile profile = addProfile(QStringLiteral("Work"));
    const QString terminal = home() + QStringLiteral("/no terminal here");
    tools::setPath(tools::Tool::terminal, terminal);
    int beeps = 0;
    setSystemBeepHandler([&beeps] { ++beeps; });
    Engine& engine = startEngine();
    engine.openInTerminal(profile);
    const QString expected = QStringLiteral("Couldn't open Claude Code for “Work” in a terminal: no terminal program "
                                            "was found (") +
                             terminal + QStringLiteral(").");
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.notice() == expected; }, 60000)) << qPrintable(engine.notice());
    // The notice waits for the main window: a click in the menu-bar window is answered by the beep.
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(engine.terminalsOpening().isEmpty());
    setSystemBeepHandler({});
}

// Started from a profile's terminal whose script set PATH, the app asks the login shell for the session's own before
// it starts a terminal. That shell, held here until the test lets it answer, runs in the background: the app answers a
// hand-over meanwhile and keeps its link, and the terminal then gets the PATH the shell gave.
TEST_F(EngineTest, TheTerminalWaitsForTheLoginShellWhileTheAppAnswers) {
    const Profile profile = addProfile(QStringLiteral("Work"));
    const QString held = makeFolder(home() + QStringLiteral("/held"));
    const QString recorder = makeFolder(home() + QStringLiteral("/rec"));
    tools::setPath(tools::Tool::terminal, testsupport::writeRecorder(recorder));
    const QString shell = held + QStringLiteral("/shell");
    // Started as `shell -ilc COMMAND`: it runs the command once released, with the PATH its startup files would set.
    writeFile(shell, QStringLiteral("#!/bin/sh\n"
                                    "echo started >> '%1/starts'\n"
                                    "while [ ! -e '%1/release' ]; do /bin/sleep 0.05; done\n"
                                    "PATH=/held/bin:/usr/bin:/bin; export PATH\n"
                                    "exec /bin/sh -c \"$2\"\n")
                         .arg(held)
                         .toUtf8());
    files::setMode(shell, 0755);
    tools::setPath(tools::Tool::loginShell, shell);
    const testsupport::ScopedVariable path("PATH", QStringLiteral("/other/bin"));
    const testsupport::ScopedVariable record(profileVariablesKey, QStringLiteral("PATH"));
    Engine& engine = startEngine();
    testsupport::HandOverProbe probe;

    QSignalSpy opening(&engine, &Engine::terminalsOpeningChanged);
    engine.openInTerminal(profile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return files::exists(held + QStringLiteral("/starts")); }, timeout));
    const QString link = QStringLiteral("quorvel://open?profile=work");
    EXPECT_TRUE(probe.handOver(link));
    EXPECT_EQ(probe.received(), QStringList{link});
    EXPECT_FALSE(files::exists(recorder + QStringLiteral("/args")));
    // The click shows as busy until the terminal is started, and a second one meanwhile asks no second shell.
    EXPECT_EQ(engine.terminalsOpening(), ProfileIdSet{profile.id});
    engine.openInTerminal(profile);
    QTest::qWait(300);
    EXPECT_EQ(readFile(held + QStringLiteral("/starts")), QByteArray("started\n"));

    writeFile(held + QStringLiteral("/release"), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return files::exists(recorder + QStringLiteral("/env")); }, timeout));
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.terminalsOpening().isEmpty(); }, timeout));
    EXPECT_EQ(opening.size(), 2);
    const QMap<QString, QString> env = testsupport::parseEnvironment(readFile(recorder + QStringLiteral("/env")));
    EXPECT_TRUE(env.value(QStringLiteral("PATH")).startsWith(QStringLiteral("/held/bin:/usr/bin:/bin")))
        << qPrintable(env.value(QStringLiteral("PATH")));
}

} // namespace
