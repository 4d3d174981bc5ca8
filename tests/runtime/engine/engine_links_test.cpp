#include "engine_fixture.h"
#include "hang_deadline.h"
#include "test_home.h"

#include "platform/file_ops.h"
#include "platform/main_bundle.h"
#include "platform/url_schemes.h"
#include "runtime/links/claude_links.h"

#include "scoped_variable.h"

#include <QTest>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

// Upper limit for each wait. `qWaitFor` returns as soon as its condition holds, so a longer limit
// slows failing runs only.
constexpr int timeout = hangDeadlineMs;

TEST_F(EngineTest, ASignInLinkReachesTheProfileInUseAndNoOther) {
    const Profile work = addProfile(QStringLiteral("Work"));
    const Profile play = addProfile(QStringLiteral("Play"));
    Engine& engine = startEngine();
    engine.open(work);
    const std::optional<RunningApplication> workApp = waitUntilRunning(work);
    engine.open(play);
    const std::optional<RunningApplication> playApp = waitUntilRunning(play);
    ASSERT_TRUE(workApp && playApp);
    // Play was opened last, so the link reaching Work further down shows that the front window
    // seen by a refresh counts, not the order of opening.
    EXPECT_EQ(engine.lastClaudePid(), playApp->processIdentifier);

    // Work was in front last; now a browser is.
    windows->active = workApp->processIdentifier;
    // This refresh must run while Work is still active. The one after it sees no active app and
    // must not make the engine forget Work.
    engine.refresh();
    windows->active.reset();
    engine.refresh();
    const QString link = QStringLiteral("claude://login/callback?code=a%20b&state=1");
    // Drops the activations noted so far, so the exact comparison below covers only what the link
    // causes.
    windows->activated.clear();
    engine.handleURL(link);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (fixtureLinks(workApp->processIdentifier)) == (QStringList{link}); }, timeout));
    EXPECT_TRUE(fixtureLinks(playApp->processIdentifier).isEmpty());
    EXPECT_EQ(windows->activated, QList<qint32>{workApp->processIdentifier});

    // With Play in front, the link goes to Play.
    windows->active = playApp->processIdentifier;
    // No refresh comes between the change of front window and this call, so the link must follow
    // the window in front now, not Work, which was remembered. The added "2" turns state=1 into
    // state=12, which tells the two links apart.
    engine.handleURL(link + QStringLiteral("2"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (fixtureLinks(playApp->processIdentifier)) == (QStringList{link + QStringLiteral("2")}); },
        timeout));
    EXPECT_EQ(fixtureLinks(workApp->processIdentifier), QStringList{link});
    windows->active.reset();

    // With no profile running, the shared Claude opens the link.
    engine.quitAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.running().isEmpty(); }, timeout));
    // Records stay after their processes end, so the new start shows as one more than this count.
    const qsizetype startsBefore = fixtureRecords().size();
    engine.handleURL(link + QStringLiteral("3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (fixtureRecords().size()) == (startsBefore + 1); }, timeout));
    const QList<FixtureRecord> records = fixtureRecords();
    const auto shared = std::find_if(records.begin(), records.end(), [&](const FixtureRecord& record) {
        return record.args.contains(link + QStringLiteral("3"));
    });
    ASSERT_NE(shared, records.end());
    // The first argument is the program itself. The link is all that follows, so no
    // --user-data-dir is passed and the default data folder is used.
    EXPECT_EQ(shared->args.mid(1), QStringList{link + QStringLiteral("3")});
    EXPECT_EQ(shared->dataDir, home() + QStringLiteral("/Library/Application Support/Claude"));
}

// As when the app was started from Work's "Claude Code in Terminal": our environment holds Work's variables.
TEST_F(EngineTest, NoClaudeGetsAProfilesVariablesFromOurEnvironment) {
    const Profile work =
        addProfile(QStringLiteral("Work"),
                   {{QUuid::createUuid(), QStringLiteral("ANTHROPIC_API_KEY"), QStringLiteral("work key")}});
    const Profile play = addProfile(QStringLiteral("Play"));
    const ScopedVariable key("ANTHROPIC_API_KEY", QStringLiteral("work key"));
    const ScopedVariable folder("CLAUDE_CONFIG_DIR", work.codeDir);
    const ScopedVariable name("QUORVEL_PROFILE", work.name);
    // Shows that only the profile's variables are taken out, not the whole environment.
    const ScopedVariable unrelated("QUORVEL_TEST_UNRELATED", QStringLiteral("kept"));
    // Without a profile the expected value is a null QString, which is also what `value` gives for
    // a missing key.
    const auto expectClean = [&](const QMap<QString, QString>& env, const std::optional<Profile>& profile) {
        EXPECT_FALSE(env.contains(QStringLiteral("ANTHROPIC_API_KEY")));
        EXPECT_EQ(env.value(QStringLiteral("CLAUDE_CONFIG_DIR")), profile ? profile->codeDir : QString());
        EXPECT_EQ(env.value(QStringLiteral("QUORVEL_PROFILE")), profile ? profile->name : QString());
        EXPECT_EQ(env.value(QStringLiteral("QUORVEL_TEST_UNRELATED")), QStringLiteral("kept"));
    };

    Engine& engine = startEngine();
    engine.open(play);
    const std::optional<RunningApplication> app = waitUntilRunning(play);
    ASSERT_TRUE(app);
    const std::optional<FixtureRecord> opened = waitForFixtureRecord(app->processIdentifier);
    ASSERT_TRUE(opened);
    expectClean(opened->env, play);

    // The sign-in hand-over runs with Play's own environment.
    windows->active = app->processIdentifier;
    const QString link = QStringLiteral("claude://login/callback?code=1");
    engine.handleURL(link);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (fixtureLinks(app->processIdentifier)) == (QStringList{link}); }, timeout));
    // The start that handed the link over writes its record after the hand-over.
    std::optional<FixtureRecord> handOver;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Play has two starts by now, the open and the hand-over; only the latter has
            // `handedOverTo` set.
            for (const FixtureRecord& record : startsOf(play))
                if (record.handedOverTo)
                    handOver = record;
            return handOver.has_value();
        },
        timeout));
    expectClean(handOver->env, play);

    // With no profile running, the shared Claude opens the link, with no profile's variables at all.
    windows->active.reset();
    engine.quitAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.running().isEmpty(); }, timeout));
    engine.handleURL(link + QStringLiteral("2"));
    std::optional<FixtureRecord> shared;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // `contains` compares whole arguments, so the earlier link ending in code=1 does not
            // match the one ending in code=12.
            for (const FixtureRecord& record : fixtureRecords())
                if (record.args.contains(link + QStringLiteral("2")))
                    shared = record;
            return shared.has_value();
        },
        timeout));
    expectClean(shared->env, std::nullopt);
}

// The app is removed after the engine starts and no profile runs, so neither a profile nor the
// shared Claude can take the link. It starts nothing and shows no notice.
TEST_F(EngineTest, ASignInLinkWithNoClaudeAnywhereIsDropped) {
    Engine& engine = startEngine();
    files::removeItem(claudeApp);
    engine.handleURL(QStringLiteral("claude://login"));
    EXPECT_TRUE(fixtureRecords().isEmpty());
    EXPECT_EQ(engine.notice(), QString());
}

TEST_F(EngineTest, TheSignInSwitchClaimsAndHandsBackTheClaudeLinks) {
    const QString list = home() + QStringLiteral("/.config/mimeapps.list");
    // Entries of other applications, in two sections, which must survive each rewrite of the list.
    writeFile(
        list,
        "[Default Applications]\ntext/html=browser.desktop;\n\n[Added Associations]\nimage/png=viewer.desktop;\n");
    EXPECT_FALSE(isClaudeLinkHandler());

    // The switch is on by default, so the start claims the links.
    Engine& engine = startEngine();
    ASSERT_TRUE(QTest::qWaitFor([&] { return isClaudeLinkHandler(); }, timeout));
    EXPECT_EQ(schemes::defaultApplication(QStringLiteral("claude")), mainBundlePath());

    engine.setRouteSignInLinks(false);
    EXPECT_FALSE(settings->routeSignInLinks());
    // Switching off points the scheme at the installed Claude instead of leaving it without a
    // handler.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (schemes::defaultApplication(QStringLiteral("claude"))) == (std::optional(claudeApp)); },
        timeout));
    EXPECT_FALSE(isClaudeLinkHandler());

    engine.setRouteSignInLinks(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return isClaudeLinkHandler(); }, timeout));
    const QString content = QString::fromUtf8(readFile(list));
    EXPECT_TRUE(content.contains(QStringLiteral("text/html=browser.desktop;\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("[Added Associations]\nimage/png=viewer.desktop;\n")));
    // The scheme has been claimed, handed back and claimed again, so a single entry shows that
    // each change replaces the last one rather than adding a line.
    EXPECT_EQ(content.count(QStringLiteral("x-scheme-handler/claude=")), 1);
}

} // namespace
