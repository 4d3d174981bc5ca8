/*
 * Drives the main window as a user would, through its menus, sheets and buttons, then checks the
 * outcome in the shared profile store, on disk, in the Dock and in the faked edge. Tests that need
 * profiles or folders make them before opening the window, and queue a dialog's answer before
 * triggering the entry that asks for it. The helpers fetch a menu afresh for each choice, so its
 * entries match the state at that moment. Work that runs in the background is waited for, up to
 * the hang deadline, before its results are read.
 */
#include "journey_fixture.h"

#include "hang_deadline.h"
#include "test_home.h"

#include "profiles/app_paths.h"
#include "profiles/data/copy_progress.h"
#include "profiles/profile_store.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/dock/dock_pinning.h"
#include "runtime/engine/engine.h"
#include "windows/main/root_model.h"
#include "windows/main/root_view.h"
#include "windows/main/sidebar.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QThreadPool>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// The main window as "Manage Profiles…" opens it, driven through its sidebar's menus and sheets.
class MainWindowJourney : public testsupport::JourneyTest {
protected:
    // Gives null when the window is not open or is not a RootView, so callers assert on the
    // result. The check inside is EXPECT because gtest's fatal assertions cannot be used in a
    // function that returns a value.
    RootView* openMain() {
        EXPECT_TRUE(router().openMain());
        return qobject_cast<RootView*>(openWindow(u"main"_s));
    }

    // Matches the whole displayed name and gives the first such row. The -1 for no match also lets
    // a test check that a profile has left the list.
    static int rowOf(RootView& view, const QString& name) {
        const QAbstractItemModel* rows = view.sidebar().list()->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (rows->index(row, 0).data(Qt::DisplayRole).toString() == name)
                return row;
        }
        return -1;
    }

    // Triggers the entry of the row's context menu whose title, as the menu shows it, starts with the text; false when
    // there is none.
    static bool chooseRowEntry(RootView& view, const QString& name, const QString& title) {
        const int row = rowOf(view, name);
        if (row < 0)
            return false;
        // The caller owns this menu, so it has to outlive the trigger below. With "Rename &&
        // Icon…" as an action's text, the comparison sees "Rename & Icon…"; text() returns a copy,
        // so the action itself is left unchanged.
        std::unique_ptr<QMenu> menu = view.sidebar().rowMenu(row);
        for (QAction* action : menu->actions()) {
            // An action's text doubles the "&" it shows.
            if (!action->isSeparator() &&
                action->text().replace(QStringLiteral("&&"), QStringLiteral("&")).startsWith(title)) {
                action->trigger();
                return true;
            }
        }
        return false;
    }

    // Triggers the entry of the "+" menu's submenu whose title starts with entryTitle; false when there is none.
    static bool chooseImportEntry(RootView& view, const QString& submenuTitle, const QString& entryTitle) {
        QMenu menu;
        view.sidebar().fillAddMenu(menu);
        for (QAction* action : menu.actions()) {
            QMenu* submenu = action->menu();
            // The submenu's title must match in full and is compared as stored, with any "&" still
            // doubled; only the entries inside it are compared as shown.
            if (!submenu || action->text() != submenuTitle)
                continue;
            // The menu is never popped up here, so the signal Qt sends before showing one is sent
            // by hand. Entries that a submenu fills in on that signal are then there to search.
            emit submenu->aboutToShow();
            for (QAction* entry : submenu->actions()) {
                if (entry->text().replace(QStringLiteral("&&"), QStringLiteral("&")).startsWith(entryTitle)) {
                    entry->trigger();
                    return true;
                }
            }
        }
        return false;
    }

    // For profiles the app made itself, whose ids the test does not know. It returns a copy, so
    // later changes in the store do not show in it.
    static std::optional<Profile> storedNamed(const QString& name) {
        for (const Profile& profile : ProfileStore::shared().profiles()) {
            if (profile.name == name)
                return profile;
        }
        return std::nullopt;
    }

    // Looks only at the top level of the "+" menu, comparing the start of each text as stored;
    // entries inside submenus need chooseImportEntry.
    static bool chooseAddEntry(RootView& view, const QString& title) {
        QMenu menu;
        view.sidebar().fillAddMenu(menu);
        for (QAction* action : menu.actions()) {
            if (action->text().startsWith(title)) {
                action->trigger();
                return true;
            }
        }
        return false;
    }
};

TEST_F(MainWindowJourney, NewProfileFromThePlusMenuIsStoredWithItsShellCommand) {
    if (ranElsewhere())
        return;
    RootView* view = openMain();
    ASSERT_NE(view, nullptr);

    ASSERT_TRUE(chooseAddEntry(*view, u"New Profile…"_s));
    QWidget* sheet = view->newProfileSheet();
    ASSERT_NE(sheet, nullptr);
    auto* name = sheet->findChild<QLineEdit*>(u"nameField"_s);
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, u"Work"_s);
    // Return submits the sheet. The store is read straight afterwards with no wait, so the profile
    // has to be stored by the time this key press has been handled.
    QTest::keyClick(name, Qt::Key_Return);

    ASSERT_EQ(ProfileStore::shared().profiles().size(), 1);
    const Profile work = ProfileStore::shared().profiles().constFirst();
    EXPECT_EQ(work.name, u"Work"_s);
    EXPECT_EQ(view->model().selection(), work.id);
    // The command's file name comes from the profile's name: "Work" gives "claude-work".
    EXPECT_TRUE(QFile::exists(paths::binURL() + u"/claude-work"_s));
    EXPECT_TRUE(view->isVisible());
}

TEST_F(MainWindowJourney, RowMenuOpensFocusesAndHandsTheProfileToTheTerminal) {
    if (ranElsewhere())
        return;
    const Profile work = addProfile(u"Work"_s);
    RootView* view = openMain();
    ASSERT_NE(view, nullptr);

    ASSERT_TRUE(chooseRowEntry(*view, u"Work"_s, u"Open"_s));
    ASSERT_TRUE(waitUntilRunning(work)) << engine().notice().toStdString();
    // The process id tells one run from another: a second start would replace it, while bringing
    // the window forward leaves it as it is.
    const qint32 pid = engine().running().value(work.id).processIdentifier;

    // A running profile's entry brings it to the front rather than starting it again.
    ASSERT_TRUE(chooseRowEntry(*view, u"Work"_s, u"Focus"_s));
    // Gives the event loop a turn, so that work queued by the entry can run before the id is
    // compared.
    QTest::qWait(0);
    EXPECT_EQ(engine().running().value(work.id).processIdentifier, pid);

    ASSERT_TRUE(chooseRowEntry(*view, u"Work"_s, u"Claude Code in Terminal"_s));
    // Comparing the whole list also shows that opening and focusing sent nothing to the edge.
    EXPECT_EQ(edge(), QStringList{u"terminal Work"_s});
    EXPECT_TRUE(view->isVisible());
}

TEST_F(MainWindowJourney, RenameAndIconSavesTheProfileAndMovesItsLauncherAndDockTile) {
    if (ranElsewhere())
        return;
    const Profile work = addProfile(u"Work"_s);
    // A launcher made earlier and pinned in the Dock: the rename must move both to the new name.
    const QString launcher = createLauncher(work).bundle;
    ASSERT_TRUE(pinToDock(launcher, work.name, std::nullopt));
    RootView* view = openMain();
    ASSERT_NE(view, nullptr);

    ASSERT_TRUE(chooseRowEntry(*view, u"Work"_s, u"Rename & Icon…"_s));
    QWidget* sheet = view->editProfileSheet();
    ASSERT_NE(sheet, nullptr);
    auto* name = sheet->findChild<QLineEdit*>(u"nameField"_s);
    ASSERT_NE(name, nullptr);
    // The field already holds the old name; with it selected, typing replaces the name instead of
    // adding to it.
    name->selectAll();
    QTest::keyClicks(name, u"Client"_s);
    auto* save = sheet->findChild<QAbstractButton*>(u"saveButton"_s);
    ASSERT_NE(save, nullptr);
    save->click();

    // A copy of the old profile with just the name changed, used to work out where the launcher
    // should end up.
    Profile renamed = work;
    renamed.name = u"Client"_s;
    // If both names gave the same path, the wait for the new tile would pass at once on the old
    // one, and the later check that the old tile is gone would contradict it.
    ASSERT_NE(launcherPath(renamed), launcherPath(work));
    EXPECT_EQ(stored(work.id).value_or(Profile()).name, u"Client"_s);
    EXPECT_TRUE(QFile::exists(paths::binURL() + u"/claude-client"_s));
    // The refresh runs in the background and ends on the main thread by moving the Dock tile; the app must live
    // through that end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return isPinnedInDock(launcherPath(renamed)); }, testsupport::hangDeadlineMs));
    // Seeing the tile move does not prove that the worker has finished, so the pool must be idle
    // before the launcher files are checked.
    ASSERT_TRUE(QTest::qWaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; },
                                testsupport::hangDeadlineMs));
    // Delivers what the workers posted to the main thread before they ended, so that a crash in
    // those last steps happens inside this test.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(launcherPath(renamed)));
    EXPECT_FALSE(isPinnedInDock(launcher));
    EXPECT_EQ(view->editProfileSheet(), nullptr);
    EXPECT_TRUE(view->isVisible());
    // The profile's page, open beside the sheet, shows the moved tile and launcher once the edits are applied.
    auto* dock = view->findChild<QAbstractButton*>(u"dockButton"_s);
    auto* launcherButton = view->findChild<QAbstractButton*>(u"launcherButton"_s);
    ASSERT_TRUE(dock && launcherButton);
    EXPECT_EQ(dock->text(), u"Remove from Dock"_s);
    EXPECT_EQ(launcherButton->text(), u"Update Dock / Spotlight Launcher"_s);
}

TEST_F(MainWindowJourney, RemoveFromTheRowMenuAsksAndKeepsTheDataWhenAskedTo) {
    if (ranElsewhere())
        return;
    const Profile work = addProfile(u"Work"_s);
    // A second profile shows that just the chosen one is removed.
    const Profile home = addProfile(u"Home"_s);
    // The folder has to exist beforehand, or finding it after the removal would prove nothing.
    testsupport::makeFolder(work.desktopDir);
    RootView* view = openMain();
    ASSERT_NE(view, nullptr);

    // Must be queued before the entry is triggered: the prompter takes its answer at the moment it
    // is asked, and an empty queue cancels the removal.
    prompter().answers = {u"Remove from List Only"_s};
    ASSERT_TRUE(chooseRowEntry(*view, u"Work"_s, u"Remove…"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stored(work.id); }, testsupport::hangDeadlineMs));
    ASSERT_EQ(prompter().asked.size(), 1);
    EXPECT_TRUE(stored(home.id).has_value());
    EXPECT_TRUE(QFile::exists(work.desktopDir));
    EXPECT_EQ(rowOf(*view, u"Work"_s), -1);
    EXPECT_TRUE(view->isVisible());
}

// Claude data found on the disk is copied into a new profile; a folder the user chooses becomes a profile in place.
TEST_F(MainWindowJourney, ThePlusMenusImportEntriesCopyFoundDataAndAdoptAChosenFolder) {
    if (ranElsewhere())
        return;
    // The submenu offers this folder as "Client", the part after "Claude-", and the new profile
    // takes that same name.
    const QString found = paths::appSupportURL() + u"/Claude-Client"_s;
    testsupport::writeFile(found + u"/config.json"_s, "{\"client\": 1}");
    const QString chosen = testsupport::home() + u"/Elsewhere/Claude Old"_s;
    testsupport::writeFile(chosen + u"/Local State"_s, "{}");
    RootView* view = openMain();
    ASSERT_NE(view, nullptr);

    ASSERT_TRUE(chooseImportEntry(*view, u"Import Existing Claude Data (Copy)"_s, u"Client"_s));
    // The copy runs in the background; the profile is stored before the copy is reported ended.
    ASSERT_TRUE(CopyProgress::shared().isCopying()) << engine().notice().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([] { return !CopyProgress::shared().isCopying(); }, testsupport::hangDeadlineMs));
    const std::optional<Profile> copied = storedNamed(u"Client"_s);
    ASSERT_TRUE(copied) << engine().notice().toStdString();
    // A different folder with the same content, while the source file is still in place, shows a
    // copy rather than a move.
    EXPECT_NE(copied->desktopDir, found);
    EXPECT_EQ(testsupport::readFile(copied->desktopDir + u"/config.json"_s), "{\"client\": 1}");
    EXPECT_TRUE(QFile::exists(found + u"/config.json"_s));

    // Answers the one question the folder chooser will ask; left empty, the list would cancel the
    // import.
    chosenFolders() = {chosen};
    ASSERT_TRUE(chooseImportEntry(*view, u"Use Existing Claude Data In Place"_s, u"Choose Folder…"_s));
    // One entry in total means that the earlier copy did not ask for a folder.
    ASSERT_EQ(edge().size(), 1);
    EXPECT_TRUE(edge().constFirst().startsWith(u"choose folder Choose a Claude Desktop data folder"_s))
        << edge().constFirst().toStdString();
    // Looked up by folder because adopting in place keeps the chosen path as the profile's data
    // folder, whatever name the profile gets.
    std::optional<Profile> adopted;
    for (const Profile& profile : ProfileStore::shared().profiles()) {
        if (profile.desktopDir == chosen)
            adopted = profile;
    }
    ASSERT_TRUE(adopted.has_value()) << engine().notice().toStdString();
    EXPECT_EQ(view->model().selection(), adopted->id);
    EXPECT_TRUE(QFile::exists(chosen + u"/Local State"_s));
    EXPECT_TRUE(view->isVisible());
}

TEST_F(MainWindowJourney, TheSidebarsSettingsButtonOpensTheSettingsWindow) {
    if (ranElsewhere())
        return;
    RootView* view = openMain();
    ASSERT_NE(view, nullptr);
    auto* settings = view->findChild<QAbstractButton*>(u"settingsButton"_s);
    ASSERT_NE(settings, nullptr);
    settings->click();
    EXPECT_NE(openWindow(u"settings"_s), nullptr);
}

} // namespace
} // namespace quorvel
