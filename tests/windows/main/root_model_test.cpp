/*
 * Checks RootModel without any window, through the row menu entries it builds and the selection it
 * keeps. The fixture's store, runner and requests are shared with the model, so a test changes
 * them directly and reads the effect back from the model, or runs a menu entry and reads what the
 * fixture recorded. Menu entries are looked up by title, so a changed title fails the tests that
 * run it. Signal order matters as much as final values where a request depends on the selection.
 */
#include "windows/main/root_model.h"

#include "window_fixture.h"
#include "windows/main/sidebar_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

class RootModelTest : public testsupport::WindowFixture {
protected:
    // Built from the fixture's own members, which the base class constructs first and destroys
    // last, so they outlive the model.
    RootModel root{{store, runner, requests, services().openInTerminal}};

    // An entry with an empty title appears as a dash, so separators count in the compared order.
    QStringList titles(const Profile& profile) {
        QStringList shown;
        for (const RowAction& action : root.rowActions(profile))
            shown.append(action.title.isEmpty() ? u"—"_s : action.title);
        return shown;
    }
    // Builds the menu afresh on each call, so the title must match the profile's current state:
    // "Focus" is found only while it runs. FAIL ends this helper, not the calling test.
    void run(const Profile& profile, const QString& title) {
        for (const RowAction& action : root.rowActions(profile)) {
            if (action.title == title)
                return action.run();
        }
        FAIL() << "no entry " << title.toStdString();
    }
};

TEST_F(RootModelTest, TheRowMenuOpensOrFocusesAndReachesTheTerminal) {
    const Profile work = addProfile(u"Work"_s);
    EXPECT_EQ(titles(work),
              (QStringList{u"Open"_s, u"Claude Code in Terminal"_s, u"—"_s, u"Rename & Icon…"_s, u"Remove…"_s}));
    runner.setRunning({work.id});
    EXPECT_EQ(titles(work).constFirst(), u"Focus"_s);
    run(work, u"Focus"_s);
    run(work, u"Claude Code in Terminal"_s);
    // Focus reaches the runner through the same open call that a stopped profile would get.
    EXPECT_EQ(runner.calls, QStringList{u"open Work"_s});
    EXPECT_EQ(calls, QStringList{u"terminal Work"_s});
    const auto actions = root.rowActions(work);
    EXPECT_TRUE(actions.constLast().destructive);
    // With the last entry already known to be destructive, a count of one proves that no other
    // entry is.
    EXPECT_EQ(std::count_if(actions.begin(), actions.end(), [](const RowAction& a) { return a.destructive; }), 1);
}

// The page of the profile must be on screen before the request reaches it, so the selection changes first.
TEST_F(RootModelTest, RequestsSelectTheRowsProfileBeforeTheyAreMade) {
    const Profile work = addProfile(u"Work"_s);
    const Profile home = addProfile(u"Home"_s);
    root.setSelection(work.id);
    QStringList order;
    QObject::connect(&root, &RootModel::selectionChanged, &root, [&] { order.append(u"selection"_s); });
    // Reads the selection while the signal is being delivered; checking it after the run could not
    // tell which change came first.
    QObject::connect(&requests, &UIRequests::removeIDChanged, &root, [&] {
        order.append(root.selection() == home.id ? u"remove after selecting"_s : u"remove before selecting"_s);
    });
    QObject::connect(&requests, &UIRequests::editIDChanged, &root, [&] { order.append(u"edit"_s); });

    run(home, u"Remove…"_s);
    EXPECT_EQ(requests.removeID(), home.id);
    EXPECT_EQ(order, (QStringList{u"selection"_s, u"remove after selecting"_s}));

    run(work, u"Rename & Icon…"_s);
    EXPECT_EQ(root.selection(), work.id);
    EXPECT_EQ(requests.editID(), work.id);
    // A second request for the same row after the sheet closed is a new one.
    requests.setEditID(std::nullopt);
    order.clear();
    run(work, u"Rename & Icon…"_s);
    // Work is still selected from the run before, so no selection signal precedes the edit.
    EXPECT_EQ(order, QStringList{u"edit"_s});
}

TEST_F(RootModelTest, SelectionFollowsTheRules) {
    EXPECT_EQ(root.emptyTitle(), u"No profiles yet"_s);
    root.loadCandidates();
    EXPECT_EQ(root.selection(), std::nullopt);

    const Profile first = addProfile(u"First"_s);
    const Profile second = addProfile(u"Second"_s);
    EXPECT_EQ(root.emptyTitle(), u"Select a profile"_s);
    root.loadCandidates();
    EXPECT_EQ(root.selection(), first.id) << "coming on screen selects the first profile";

    root.setSelection(second.id);
    root.loadCandidates();
    EXPECT_EQ(root.selection(), second.id) << "an existing selection stays";

    // A profile that disappears by other means leaves its id selected, which shows the empty state.
    store.remove(second.id);
    // First is still in the store, so this shows that a stale id is not replaced by the first
    // profile.
    root.loadCandidates();
    EXPECT_EQ(root.selection(), second.id);
    EXPECT_EQ(root.selectedProfile(), std::nullopt);

    root.profileGone();
    EXPECT_EQ(root.selection(), std::nullopt);
    const Profile created = addProfile(u"Created"_s);
    root.profileCreated(created);
    EXPECT_EQ(root.selection(), created.id);
}

TEST_F(RootModelTest, ACreatedProfileTakesItsFolderOutOfTheSuggestions) {
    // Claude's default Desktop folder holds data, so it is suggested until a profile uses it.
    const QString claudeFolder = testsupport::home() + u"/Library/Application Support/Claude"_s;
    testsupport::writeFile(claudeFolder + u"/config.json"_s, "{}");
    root.loadCandidates();
    // Stops the test here if the list is empty, since constFirst needs an element.
    ASSERT_EQ(root.candidates().size(), 1);
    EXPECT_EQ(root.candidates().constFirst().desktopDir, claudeFolder);

    Profile inPlace = addProfile(u"In place"_s);
    inPlace.desktopDir = claudeFolder;
    // inPlace is a local copy; the store learns of the new folder only through this update.
    store.update(inPlace);
    root.profileCreated(inPlace);
    EXPECT_TRUE(root.candidates().isEmpty());
}

} // namespace
} // namespace quorvel
