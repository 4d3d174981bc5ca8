/*
 * Checks what the menu bar model reports and where it sends its commands, without building a
 * widget. Tests change the fake engine, the fake addresses or the store, then read captions,
 * counts and enabled states back from the model, with a signal spy counting its change notices.
 * Commands are checked from the other side, in the call lists of the fakes. The last test swaps
 * the fake addresses for the real lookup over files it writes itself, so it has to wait for an
 * answer.
 */
#include "menu_bar/menu_bar_fixture.h"
#include "hang_deadline.h"
#include "test_home.h"

#include "profiles/account/account_info.h"
#include "services/profile_services/account_info_emails.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Folds name and caption into one string per row, so a single comparison covers the order, the
// names and the captions.
QStringList captions(const QList<MenuBarRow>& rows) {
    QStringList list;
    for (const MenuBarRow& row : rows)
        list.append(row.profile.name + QStringLiteral(": ") + row.caption);
    return list;
}

QStringList titles(const QList<KeepAwakeChoice>& choices) {
    QStringList list;
    for (const KeepAwakeChoice& choice : choices)
        list.append(choice.title);
    return list;
}

TEST(MenuBarModel, FollowsTheProfilesTheRunningSetAndTheAddresses) {
    testsupport::MenuBarFixture f;
    QSignalSpy changed(f.model.get(), &MenuBarModel::changed);

    // No profiles.
    EXPECT_FALSE(f.model->hasProfiles());
    EXPECT_TRUE(f.model->rows().isEmpty());
    // With nothing running the count is an empty string, not "0 running".
    EXPECT_EQ(f.model->runningCount(), QString());
    EXPECT_FALSE(f.model->openAllEnabled());
    EXPECT_FALSE(f.model->quitAllEnabled());

    // Profiles, none running.
    const QList<Profile> profiles =
        f.addProfiles({QStringLiteral("Work"), QStringLiteral("Home"), QStringLiteral("Lab")});
    // A lower bound, so a store change that is announced more than once passes too.
    EXPECT_GE(changed.size(), 1);
    EXPECT_EQ(captions(f.model->rows()), (QStringList{"Work: Not running", "Home: Not running", "Lab: Not running"}));
    EXPECT_EQ(f.model->runningCount(), QString());
    EXPECT_TRUE(f.model->openAllEnabled());
    EXPECT_FALSE(f.model->quitAllEnabled());

    // Two running; a known address wins over the running state.
    changed.clear();
    f.emails.found(profiles[0].desktopDir, QStringLiteral("ada@example.com"));
    f.runner.setRunning({profiles[0].id, profiles[2].id});
    // One notice for the address and one for the running set; the spy was cleared just before, so
    // the profiles added earlier do not count.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(captions(f.model->rows()), (QStringList{"Work: ada@example.com", "Home: Not running", "Lab: Running"}));
    EXPECT_EQ(f.model->runningCount(), QStringLiteral("2 running"));
    EXPECT_TRUE(f.model->quitAllEnabled());
    const QList<MenuBarRow> rows = f.model->rows();
    EXPECT_TRUE(rows[0].running);
    EXPECT_FALSE(rows[1].running);

    // Every profile running: Open All stays enabled.
    f.runner.setRunning({profiles[0].id, profiles[1].id, profiles[2].id});
    EXPECT_EQ(f.model->runningCount(), QStringLiteral("3 running"));
    EXPECT_TRUE(f.model->openAllEnabled());

    // Each reading of the rows asks for the addresses again, so a search can start.
    const int asked = f.emails.asked;
    f.model->rows();
    // Three profiles, so one reading makes three requests, one for each row.
    EXPECT_EQ(f.emails.asked, asked + 3);
}

TEST(MenuBarModel, KeepAwakeMenuAndItsChoices) {
    testsupport::MenuBarFixture f;
    EXPECT_EQ(f.model->keepAwakeTitle(), QStringLiteral("Keep Awake"));
    EXPECT_FALSE(f.model->keepAwakeOn());
    EXPECT_EQ(titles(f.model->keepAwakeChoices()), (QStringList{"1 hour", "4 hours", "8 hours", "Until turned off"}));

    QSignalSpy changed(f.model.get(), &MenuBarModel::changed);
    // While off, index 0 is "1 hour"; once on, "Turn Off" takes that place and the durations move
    // down by one.
    f.model->choose(f.model->keepAwakeChoices()[0]);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(f.model->keepAwakeTitle(), QStringLiteral("Keep Awake: On"));
    const QList<KeepAwakeChoice> whileOn = f.model->keepAwakeChoices();
    EXPECT_EQ(titles(whileOn), (QStringList{"Turn Off", "1 hour", "4 hours", "8 hours", "Until turned off"}));

    // A new duration while on starts it anew; "Until turned off" has no limit; "Turn Off" stops.
    f.model->choose(whileOn[2]);
    f.model->choose(whileOn[3]);
    f.model->choose(whileOn[4]);
    f.model->choose(f.model->keepAwakeChoices()[0]);
    EXPECT_EQ(f.keepAwake.starts, (QList<std::optional<int>>{60, 240, 480, std::nullopt}));
    // One stop in total: choosing another duration while on calls start again without a stop in
    // between.
    EXPECT_EQ(f.keepAwake.stops, 1);
    EXPECT_FALSE(f.model->keepAwakeOn());
}

TEST(MenuBarModel, ActionsGoToTheEngineTheTerminalAndTheApp) {
    testsupport::MenuBarFixture f;
    const QList<Profile> profiles = f.addProfiles({QStringLiteral("Work")});
    f.model->open(profiles[0]);
    f.model->quit(profiles[0]);
    f.model->openAll();
    f.model->quitAll();
    f.model->openInTerminal(profiles[0]);
    f.model->manageProfiles();
    f.model->openSettings();
    f.model->quitApp();
    // Engine commands and outside actions land in separate lists, so a command sent to the wrong
    // side shows up in both comparisons.
    EXPECT_EQ(f.runner.calls, (QStringList{"open Work", "quit Work", "openAll", "quitAll"}));
    EXPECT_EQ(f.actions, (QStringList{"terminal Work", "main window", "settings", "quit app"}));
}

// An owner that provides none of the outside actions gets buttons that do nothing, never a crash.
TEST(MenuBarModel, ActionsLeftOutDoNothing) {
    testsupport::MenuBarFixture f;
    const QList<Profile> profiles = f.addProfiles({QStringLiteral("Work")});
    // A second model over the same fakes, with an empty set of actions. The engine is still
    // passed, so opening a profile must work as before.
    MenuBarModel model(*f.store, f.runner, f.keepAwake, f.emails, {});
    model.openInTerminal(profiles[0]);
    model.manageProfiles();
    model.openSettings();
    model.quitApp();
    model.open(profiles[0]);
    EXPECT_EQ(f.runner.calls, QStringList{"open Work"});
}

TEST(MenuBarModel, AnAddressFoundInTheBackgroundReachesTheCaption) {
    testsupport::MenuBarFixture f;
    const QList<Profile> profiles = f.addProfiles({QStringLiteral("Work")});
    // The profile's Desktop folder is signed in: its config names the account, its storage holds the address.
    const QByteArray account = "4f1c2b7e-9a1d-4c33-8e55-0d2a6b1f3c77";
    // The account id written here is the one that precedes the address in the storage file below,
    // which ties the two files together.
    testsupport::writeFile(profiles[0].desktopDir + QStringLiteral("/config.json"),
                           R"({"lastKnownAccountUuid":")" + account + R"("})");
    // The hex escape ends at the brace, which is no hex digit, so exactly one byte stands between
    // the id and the JSON.
    testsupport::writeFile(profiles[0].desktopDir + QStringLiteral("/IndexedDB/a.log"),
                           account + "\x02{\"email_address\":\"ann@example.com\"}");
    AccountInfo info(f.clock);
    AccountInfoEmails emails(info);
    MenuBarModel model(*f.store, f.runner, f.keepAwake, emails, {});
    QSignalSpy changed(&model, &MenuBarModel::changed);

    // This first reading starts the search and answers at once with the fallback caption.
    EXPECT_EQ(model.rows().first().caption, QStringLiteral("Not running"));
    // The count is tested first because wait only notices signals that arrive after it is called;
    // one already delivered would otherwise let it run into the deadline.
    ASSERT_TRUE(changed.count() == 1 || changed.wait(testsupport::hangDeadlineMs));
    EXPECT_EQ(model.rows().first().caption, QStringLiteral("ann@example.com"));
}

} // namespace
