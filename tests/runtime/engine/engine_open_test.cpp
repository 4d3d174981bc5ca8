#include "engine_fixture.h"
#include "hang_deadline.h"
#include "scoped_variable.h"
#include "shell_run.h"
#include "test_home.h"

#include "platform/file_ops.h"
#include "platform/search_path.h"
#include "platform/tools.h"
#include "profiles/app_paths.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/dock/dock_restart.h"
#include "runtime/shell/profile_variables.h"
#include "runtime/shell/shell_wrappers.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <vector>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

constexpr int timeout = hangDeadlineMs;

bool gone(qint32 pid) {
    return ::waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD &&
           !files::exists(QStringLiteral("/proc/%1").arg(pid));
}

class EngineOpenTest : public EngineTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EngineOpenTest, OpensOneProcessWithTheProfilesFoldersAndEnvironmentThenQuitsIt) {
    const bool icons = GetParam();
    settings->setUseProfileIcons(icons);
    const Profile profile = addProfile(
        QStringLiteral("Work"), {{QUuid::createUuid(), QStringLiteral("TOKEN"), QStringLiteral("it's \"x\" $y ü")},
                                 {QUuid::createUuid(), QStringLiteral("  "), QStringLiteral("blank key")},
                                 {QUuid::createUuid(), QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("A\tB")}});
    Engine& engine = startEngine();
    QSignalSpy runningChanged(&engine, &Engine::runningChanged);
    const int dockRestarts = dockRestartCount();

    engine.open(profile);
    EXPECT_TRUE(engine.pending().contains(profile.id));
    const std::optional<RunningApplication> app = waitUntilRunning(profile);
    ASSERT_TRUE(app);
    EXPECT_FALSE(engine.pending().contains(profile.id));
    EXPECT_EQ(engine.lastClaudePid(), app->processIdentifier);
    // The copy's first build gave it an icon, which the Dock shows only after a restart.
    EXPECT_EQ(dockRestartCount(), dockRestarts + (icons ? 1 : 0));
    if (icons) {
        EXPECT_EQ(app->bundleURL, RuntimeManager::copyAppPath(profile));
        EXPECT_EQ(app->bundleIdentifier, RuntimeManager::copyBundleIdentifier(profile));
    } else {
        EXPECT_EQ(app->bundleURL, claudeApp);
    }

    const std::optional<FixtureRecord> record = waitForFixtureRecord(app->processIdentifier);
    ASSERT_TRUE(record);
    EXPECT_EQ(startsOf(profile).size(), 1);
    EXPECT_EQ(record->dataDir, profile.desktopDir);
    EXPECT_TRUE(record->args.contains(QStringLiteral("--user-data-dir=") + profile.desktopDir));
    const QMap<QString, QString> expected = profile.environment();
    EXPECT_EQ(expected.value(QStringLiteral("CLAUDE_CONFIG_DIR")), profile.codeDir);
    EXPECT_EQ(expected.value(QStringLiteral("QUORVEL_PROFILE")), profile.name);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(record->env.value(it.key()), it.value()) << qPrintable(it.key());
    // Started directly or through the copy's script, it knows which of its variables are the profile's.
    EXPECT_EQ(record->env.value(QString::fromLatin1(profileVariablesKey)),
              QStringLiteral("CLAUDE_CONFIG_DIR GIT_AUTHOR_NAME QUORVEL_PROFILE TOKEN"));
    EXPECT_TRUE(files::isFolder(profile.codeDir));

    waitPastVerification();
    EXPECT_EQ(engine.notice(), QString());
    // Quiet refreshes do not reassign the map.
    const qsizetype changes = runningChanged.count();
    engine.refresh();
    engine.refresh();
    EXPECT_EQ(runningChanged.count(), changes);

    // Opening a running profile only brings it to the front.
    engine.open(profile);
    EXPECT_TRUE(windows->activated.contains(app->processIdentifier));
    EXPECT_FALSE(engine.pending().contains(profile.id));

    engine.quit(profile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.isRunning(profile); }, timeout));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone(app->processIdentifier); }, timeout));
    EXPECT_EQ(startsOf(profile).size(), 1);

    // The copy is unchanged the second time, so the Dock is left alone.
    const int restartsBefore = dockRestartCount();
    engine.open(profile);
    ASSERT_TRUE(waitUntilRunning(profile));
    EXPECT_EQ(dockRestartCount(), restartsBefore);
}

INSTANTIATE_TEST_SUITE_P(IconsOffAndOn, EngineOpenTest, ::testing::Bool());

// Tools assigns the session's own PATH and HOME word for word, as a pasted shell PATH does so that MCP servers find
// their tools, and a key. Every other Claude keeps the session's PATH and HOME and never gets Tools' key, whether the
// app was started by the session or from Tools' terminal, whose key Tools has dropped since.
class ProfileEnvironmentTest : public EngineTest, public ::testing::WithParamInterface<bool> {
protected:
    QMap<QString, QString> environmentOf(qint32 pid) {
        const std::optional<QByteArray> environ =
            files::readAll(QStringLiteral("/proc/%1/environ").arg(pid), files::readLimit::text);
        EXPECT_TRUE(environ);
        return parseEnvironment(environ.value_or(QByteArray()));
    }

    QMap<QString, QString> openAndRead(Engine& engine, const Profile& profile) {
        engine.open(profile);
        const std::optional<RunningApplication> app = waitUntilRunning(profile);
        EXPECT_TRUE(app);
        if (!app)
            return {};
        // The copy's launch script has handed over to Claude itself once its record is written.
        EXPECT_TRUE(waitForFixtureRecord(app->processIdentifier));
        return environmentOf(app->processIdentifier);
    }

    void quitAndWait(Engine& engine) {
        engine.quitAll();
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine.running().isEmpty(); }, timeout));
    }
};

TEST_P(ProfileEnvironmentTest, NoClaudeLosesPathOrHomeOrGetsAnotherProfilesVariable) {
    settings->setUseProfileIcons(GetParam());
    const auto var = [](const QString& key, const QString& value) { return EnvVar{QUuid::createUuid(), key, value}; };
    const QString sessionPath = qEnvironmentVariable("PATH");
    ASSERT_FALSE(sessionPath.isEmpty());
    const EnvVar key = var(QStringLiteral("ANTHROPIC_API_KEY"), QStringLiteral("tools key"));
    Profile tools = addProfile(QStringLiteral("Tools"),
                               {var(QStringLiteral("PATH"), sessionPath), var(QStringLiteral("HOME"), home()), key});
    const Profile play = addProfile(QStringLiteral("Play"));
    const auto expectPlays = [&](const QMap<QString, QString>& env) {
        EXPECT_FALSE(env.contains(QStringLiteral("ANTHROPIC_API_KEY")));
        EXPECT_EQ(env.value(QStringLiteral("CLAUDE_CONFIG_DIR")), play.codeDir);
        EXPECT_EQ(env.value(QStringLiteral("QUORVEL_PROFILE")), play.name);
    };
    Engine& engine = startEngine();

    // Started by the session.
    QMap<QString, QString> env = openAndRead(engine, play);
    EXPECT_EQ(env.value(QStringLiteral("PATH")), sessionPath);
    EXPECT_EQ(env.value(QStringLiteral("HOME")), home());
    expectPlays(env);
    env = openAndRead(engine, tools);
    EXPECT_EQ(env.value(QStringLiteral("ANTHROPIC_API_KEY")), key.value);
    ASSERT_NO_FATAL_FAILURE(quitAndWait(engine));

    // Started from Tools' terminal: its command, run for real, gives the environment its terminal has.
    syncShellWrappers(store->profiles());
    const QString command = paths::binURL() + QStringLiteral("/claude-tools");
    const QString recorder = writeRecorder(makeFolder(home() + QStringLiteral("/terminal")));
    ASSERT_EQ(runClean(command, {}, {{QStringLiteral("QUORVEL_CLAUDE"), recorder}}).exitCode, 0);
    const QMap<QString, QString> terminal = parseEnvironment(readFile(home() + QStringLiteral("/terminal/env")));
    ASSERT_EQ(terminal.value(QStringLiteral("ANTHROPIC_API_KEY")), key.value);
    std::vector<std::unique_ptr<ScopedVariable>> fromTerminal;
    for (auto it = terminal.cbegin(); it != terminal.cend(); ++it)
        fromTerminal.push_back(std::make_unique<ScopedVariable>(it.key().toUtf8().constData(), it.value()));
    tools.env = {tools.env.at(0), tools.env.at(1)};
    store->update(tools);
    // Where the terminal's PATH is taken out, the login shell's comes back.
    tools::setPath(tools::Tool::loginShell, QStringLiteral("/usr/bin/zsh"));
    writeFile(home() + QStringLiteral("/.zprofile"), "export PATH=\"/login/shell/bin:$PATH\"\n");

    env = openAndRead(engine, play);
    EXPECT_TRUE(env.value(QStringLiteral("PATH")).startsWith(QStringLiteral("/login/shell/bin:")))
        << env.value(QStringLiteral("PATH")).toStdString();
    EXPECT_EQ(env.value(QStringLiteral("HOME")), home());
    expectPlays(env);
    ASSERT_NO_FATAL_FAILURE(quitAndWait(engine));

    // The shared Claude of a sign-in link gets no profile's variables, and the session's PATH and HOME.
    const QString link = QStringLiteral("claude://login/callback?code=1");
    engine.handleURL(link);
    std::optional<FixtureRecord> shared;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const FixtureRecord& record : fixtureRecords())
                if (record.args.contains(link))
                    shared = record;
            return shared.has_value();
        },
        timeout));
    EXPECT_TRUE(shared->env.value(QStringLiteral("PATH")).startsWith(QStringLiteral("/login/shell/bin:")));
    EXPECT_EQ(shared->env.value(QStringLiteral("HOME")), home());
    for (const char* name : {"ANTHROPIC_API_KEY", "CLAUDE_CONFIG_DIR", "QUORVEL_PROFILE", profileVariablesKey})
        EXPECT_FALSE(shared->env.contains(QString::fromLatin1(name))) << name;
}

// Started from a terminal whose record lists PATH, the next Claude gets the PATH of the user's own login shell, with
// the folders its startup files add, whatever it prints before and after; a shell that is slow or missing gives the
// system's default. Never fewer folders than that default, and never the terminal's.
TEST_P(ProfileEnvironmentTest, TheNextClaudeGetsThePathOfTheUsersOwnLoginShell) {
    settings->setUseProfileIcons(GetParam());
    const Profile play = addProfile(QStringLiteral("Play"));
    const ScopedVariable path("PATH", QStringLiteral("/profile/bin:") + qEnvironmentVariable("PATH"));
    const ScopedVariable record(profileVariablesKey, QStringLiteral("PATH"));
    const QString fallback = searchpath::systemDefault();
    const QString slow = home() + QStringLiteral("/slow-shell");
    writeFile(slow, "#!/bin/sh\nexec sleep 60\n");
    files::setMode(slow, 0755);
    // What a `clear` in a logout file prints.
    const QByteArray clear = "printf '\\033[H\\033[2J\\033[3J'\n";
    struct Case {
        const char* what;
        QString shell;
        QMap<QString, QByteArray> files; // in the home folder
        std::optional<QString> first;    // the folder PATH begins with; none for the system's default alone
    };
    const QList<Case> cases{
        {"bash",
         QStringLiteral("/bin/bash"),
         {{QStringLiteral(".bash_profile"), "echo Welcome\nexport PATH=\"/session/bash:$PATH\"\n"},
          {QStringLiteral(".bash_logout"), clear}},
         QStringLiteral("/session/bash")},
        {"zsh",
         QStringLiteral("/usr/bin/zsh"),
         {{QStringLiteral(".zprofile"), "print Welcome\nexport PATH=\"/session/zsh:$PATH\"\n"},
          {QStringLiteral(".zlogout"), clear}},
         QStringLiteral("/session/zsh")},
        {"a slow shell", slow, {}, std::nullopt},
        {"no shell", home() + QStringLiteral("/no shell"), {}, std::nullopt},
    };
    Engine& engine = startEngine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto file = c.files.cbegin(); file != c.files.cend(); ++file)
            writeFile(home() + u'/' + file.key(), file.value());
        tools::setPath(tools::Tool::loginShell, c.shell);
        const QStringList found = openAndRead(engine, play).value(QStringLiteral("PATH")).split(u':');
        if (c.first)
            EXPECT_EQ(found.first(), *c.first) << found.join(u':').toStdString();
        else
            EXPECT_EQ(found.join(u':'), fallback);
        for (const QString& folder : fallback.split(u':'))
            EXPECT_TRUE(found.contains(folder)) << folder.toStdString() << " in " << found.join(u':').toStdString();
        EXPECT_FALSE(found.contains(QStringLiteral("/profile/bin")));
        ASSERT_NO_FATAL_FAILURE(quitAndWait(engine));
    }
}

INSTANTIATE_TEST_SUITE_P(IconsOffAndOn, ProfileEnvironmentTest, ::testing::Bool());

// A variable removed from the profile, and the profile opened at once: before the edit's own rewrite of the copy's
// "profile.sh", which the launch script sources, and while a job working from the profile as it was (a rename's
// re-seal) holds the copy and writes its old variables there. The Claude started never gets the variable, even when
// the open is given the profile as it was before the edit.
TEST_F(EngineTest, AVariableRemovedJustBeforeAnOpenNeverReachesTheClaudeStarted) {
    settings->setUseProfileIcons(true);
    const QString secret = QStringLiteral("FOO_SECRET");
    const Profile before = addProfile(QStringLiteral("Work"), {{QUuid::createUuid(), secret, QStringLiteral("old")}});
    Engine& engine = startEngine();
    const auto openAndRecord = [&](const Profile& profile) -> QMap<QString, QString> {
        engine.open(profile);
        const std::optional<RunningApplication> app = waitUntilRunning(profile);
        EXPECT_TRUE(app);
        const std::optional<FixtureRecord> record = app ? waitForFixtureRecord(app->processIdentifier) : std::nullopt;
        EXPECT_TRUE(record);
        engine.quit(profile);
        EXPECT_TRUE(refreshUntilClosed(profile));
        return record ? record->env : QMap<QString, QString>();
    };
    // Opened once, its copy's "profile.sh" exports the variable.
    EXPECT_EQ(openAndRecord(before).value(secret), QStringLiteral("old"));

    Profile after = before;
    after.env.clear();
    store->update(after);
    EXPECT_FALSE(openAndRecord(before).contains(secret));

    // The job holds the copy's lock while the open asks for the copy, and writes the old variables before it lets go.
    RuntimeManager::writeProfileConfig(before);
    QSemaphore locked;
    QSemaphore release;
    std::thread reseal([&] {
        const RuntimeManager::CopyLock lock(before, false);
        locked.release();
        release.acquire();
        RuntimeManager::writeProfileConfig(before);
    });
    locked.acquire();
    engine.open(after);
    QTest::qWait(300);
    release.release();
    const std::optional<RunningApplication> app = waitUntilRunning(after);
    reseal.join();
    ASSERT_TRUE(app);
    const std::optional<FixtureRecord> record = waitForFixtureRecord(app->processIdentifier);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->env.contains(secret));
}

TEST_F(EngineTest, RefusalsLeaveNothingCreatedAndNothingPending) {
    const Profile work = addProfile(QStringLiteral("Work"));
    const Profile other = addProfile(QStringLiteral("Other"));
    Profile clash = work;
    clash.id = QUuid::createUuid();
    clash.name = QStringLiteral("Clash");
    clash.desktopDir = home() + QStringLiteral("/clash/desktop");
    store->setProfiles(store->profiles() << clash);
    Engine& engine = startEngine();

    engine.open(clash);
    EXPECT_TRUE(engine.notice().startsWith(QStringLiteral("Not opened: "))) << qPrintable(engine.notice());
    EXPECT_TRUE(engine.notice().contains(QStringLiteral("Work")));
    EXPECT_FALSE(files::exists(clash.desktopDir));

    // A copy whose record cannot be read is rebuilt in the background at the first check; meanwhile it cannot open.
    settings->setUseProfileIcons(true);
    RuntimeManager::build(other, claudeApp);
    writeFile(RuntimeManager::copyFolder(other) + QStringLiteral("/meta.json"), "not json");
    const qint64 checks = engine.copyChecks();
    engine.refresh();
    while (engine.tick() % 10 != 1)
        engine.refresh();
    // The check looks at the installed Claude in the background first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.copyChecks() > checks; }, timeout));
    ASSERT_TRUE(engine.rebuilding().contains(other.id));
    engine.open(other);
    EXPECT_EQ(engine.notice(), QStringLiteral("Updating “Other” for the Dock. Try again in a few seconds."));
    EXPECT_FALSE(files::exists(other.desktopDir));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.rebuilding().isEmpty(); }, timeout));

    files::removeItem(claudeApp);
    ASSERT_FALSE(claudeAppURL());
    engine.open(work);
    EXPECT_EQ(engine.notice(), QStringLiteral("Claude.app isn't installed. Download it from claude.ai/download."));
    EXPECT_FALSE(files::exists(work.desktopDir));
    EXPECT_TRUE(engine.pending().isEmpty());
    EXPECT_TRUE(fixtureRecords().isEmpty());
}

TEST_F(EngineTest, AProfileWhoseFoldersACopyUsesIsNotOpenedUntilTheCopyEnds) {
    const Profile work = addProfile(QStringLiteral("Work"));
    const Profile other = addProfile(QStringLiteral("Other"));
    writeFile(work.desktopDir + QStringLiteral("/Preferences"), "{}");
    Engine& engine = startEngine();

    // Duplicating "Work" reads its folders.
    bool copied = false;
    copies.copyWithProgress(QStringLiteral("Duplicating “Work”"),
                            {{work.desktopDir, home() + QStringLiteral("/duplicate/desktop")}},
                            [&copied](const CopyOutcome&) { copied = true; });
    const QString refusal =
        QStringLiteral("“Work” can't be opened while its data is being copied. Open it again once the copy has "
                       "finished.");
    engine.open(work);
    EXPECT_EQ(engine.notice(), refusal);
    EXPECT_TRUE(engine.pending().isEmpty());
    engine.setNotice({});
    engine.openInTerminal(work);
    EXPECT_EQ(engine.notice(), refusal);
    EXPECT_TRUE(startsOf(work).isEmpty());

    // Only the profiles the copy uses wait.
    engine.setNotice({});
    engine.open(other);
    EXPECT_TRUE(waitUntilRunning(other));
    EXPECT_EQ(engine.notice(), QString());

    copyGate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return copied; }, timeout));
    engine.open(work);
    EXPECT_TRUE(waitUntilRunning(work));
}

// While the start-up puts back what a cut-off data operation left, opens wait: each profile asked for shows as
// pending, a second ask of it adds nothing, and at the release each opens once, a profile removed meanwhile not.
TEST_F(EngineTest, OpensWaitWhileTheyAreHeldAndEachRunsOnceAtTheRelease) {
    const Profile work = addProfile(QStringLiteral("Work"));
    const Profile gone = addProfile(QStringLiteral("Gone"));
    Engine& engine = startEngine();

    engine.holdOpens();
    engine.open(work);
    engine.open(work);
    engine.open(gone);
    EXPECT_EQ(engine.pending(), (ProfileIdSet{work.id, gone.id}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(startsOf(work).isEmpty());

    store->remove(gone.id);
    engine.releaseOpens();
    EXPECT_TRUE(waitUntilRunning(work));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !startsOf(work).isEmpty(); }, timeout));
    EXPECT_EQ(startsOf(work).size(), 1);
    EXPECT_TRUE(startsOf(gone).isEmpty());
    EXPECT_FALSE(engine.pending().contains(gone.id));
}

TEST_F(EngineTest, ThePermissionExplanationIsShownUntilConfirmedOnce) {
    defaults.removeValue(QStringLiteral("explainedPermissionPrompts"));
    const Profile profile = addProfile(QStringLiteral("Work"));
    Engine& engine = startEngine();

    prompter.answers = {1};
    engine.open(profile);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].message, QStringLiteral("macOS may ask for permission the first time"));
    EXPECT_EQ(prompter.asked[0].buttons, (QStringList{QStringLiteral("Open Profile"), QStringLiteral("Cancel")}));
    EXPECT_TRUE(prompter.asked[0].informativeText.contains(
        QStringLiteral("to:\n\n• let it use “Claude Safe Storage” in your Keychain (where the app keeps its encryption "
                       "key)\n• access data from other apps, or use the microphone or notifications\n\nThis is "
                       "normal.")));
    EXPECT_TRUE(engine.pending().isEmpty());
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("explainedPermissionPrompts")));

    // A dialog closed without a choice counts as Cancel.
    engine.open(profile);
    EXPECT_EQ(prompter.asked.size(), 2);
    EXPECT_TRUE(engine.pending().isEmpty());

    prompter.answers = {0};
    engine.open(profile);
    EXPECT_EQ(prompter.asked.size(), 3);
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("explainedPermissionPrompts")));
    ASSERT_TRUE(waitUntilRunning(profile));
    engine.quit(profile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.isRunning(profile); }, timeout));
    engine.open(profile);
    EXPECT_EQ(prompter.asked.size(), 3);
    ASSERT_TRUE(waitUntilRunning(profile));
}

TEST_F(EngineTest, OpensWhileThePermissionExplanationIsUpFindTheProfilePending) {
    defaults.removeValue(QStringLiteral("explainedPermissionPrompts"));
    const Profile profile = addProfile(QStringLiteral("Work"));
    Engine& engine = startEngine();
    ProfileIdSet pendingWhileAsked;
    prompter.answers = {0, 0, 0};
    prompter.whileAsking = [&] {
        pendingWhileAsked = engine.pending();
        engine.open(profile);
        engine.open(profile);
    };

    engine.open(profile);
    EXPECT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(pendingWhileAsked, ProfileIdSet{profile.id});
    ASSERT_TRUE(waitUntilRunning(profile));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !startsOf(profile).isEmpty(); }, timeout));
    waitPastVerification();
    EXPECT_EQ(startsOf(profile).size(), 1);
    EXPECT_EQ(engine.notice(), QString());
}

// One explanation at a time: opens of other profiles made while it is up (a hot key, a link, a row of the menu) wait
// for its answer instead of stacking alerts of their own. Cancelled, none of them opens; confirmed, each opens once.
TEST_F(EngineTest, OpensOfOtherProfilesWhileThePermissionExplanationIsUpWaitForItsAnswer) {
    defaults.removeValue(QStringLiteral("explainedPermissionPrompts"));
    const Profile work = addProfile(QStringLiteral("Work"));
    const Profile home = addProfile(QStringLiteral("Home"));
    const Profile client = addProfile(QStringLiteral("Client"));
    Engine& engine = startEngine();
    ProfileIdSet pendingWhileAsked;
    const auto openOthersWhileAsked = [&] {
        engine.open(home);
        engine.open(client);
        engine.open(home);
        pendingWhileAsked = engine.pending();
    };

    prompter.answers = {1};
    prompter.whileAsking = openOthersWhileAsked;
    engine.open(work);
    EXPECT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(pendingWhileAsked, (ProfileIdSet{work.id, home.id, client.id}));
    EXPECT_TRUE(engine.pending().isEmpty());
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("explainedPermissionPrompts")));

    prompter.answers = {0};
    prompter.whileAsking = openOthersWhileAsked;
    engine.open(work);
    EXPECT_EQ(prompter.asked.size(), 2);
    for (const Profile& profile : {work, home, client}) {
        SCOPED_TRACE(profile.name.toStdString());
        ASSERT_TRUE(waitUntilRunning(profile));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !startsOf(profile).isEmpty(); }, timeout));
    }
    waitPastVerification();
    for (const Profile& profile : {work, home, client})
        EXPECT_EQ(startsOf(profile).size(), 1) << profile.name.toStdString();
    EXPECT_EQ(prompter.asked.size(), 2);
    EXPECT_EQ(engine.notice(), QString());
}

TEST_F(EngineTest, AClaudeThatClosesAtOnceIsExplainedByItsVersion) {
    struct Case {
        QString installed;
        QString ending;
    };
    const QList<Case> cases{
        {QStringLiteral("5.1230.9"), QStringLiteral("Your Claude is older than the version Quorvel supports: update "
                                                    "Claude to the latest version.")},
        {QStringLiteral("5.1231.10"),
         QStringLiteral("Claude was updated to a version Quorvel hasn't been tested with, which can break profiles "
                        "until a Quorvel update is released.")},
        {QStringLiteral("5.1231.2"), QStringLiteral("Try opening it again; if it keeps closing, write to ")},
    };
    const Profile profile = addProfile(
        QStringLiteral("Brief"), {{QUuid::createUuid(), QStringLiteral("QUORVEL_FIXTURE_EXIT"), QStringLiteral("0")}});
    Engine& engine = startEngine();
    for (const Case& c : cases) {
        makeFixtureApp(home() + QStringLiteral("/Applications"), {.shortVersion = c.installed});
        engine.setNotice({});
        engine.open(profile);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.notice().isEmpty(); }, timeout));
        EXPECT_TRUE(engine.notice().startsWith(QStringLiteral("“Brief” closed right after starting. ") + c.ending))
            << qPrintable(engine.notice());
        EXPECT_TRUE(engine.pending().isEmpty());
    }
}

TEST_F(EngineTest, AFolderThatCannotBeCreatedFailsTheOpenWithItsReason) {
    Profile profile = addProfile(QStringLiteral("Blocked"));
    writeFile(home() + QStringLiteral("/blocker"), "a file");
    profile.desktopDir = home() + QStringLiteral("/blocker/desktop");
    store->update(profile);
    Engine& engine = startEngine();

    engine.open(profile);
    EXPECT_TRUE(engine.pending().contains(profile.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.pending().isEmpty(); }, timeout));
    // The folder is named from the home folder, then the system's reason.
    EXPECT_EQ(engine.notice(), QStringLiteral("Couldn't open “Blocked”: ~/blocker/desktop: ") +
                                   QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    EXPECT_TRUE(fixtureRecords().isEmpty());
}

} // namespace
