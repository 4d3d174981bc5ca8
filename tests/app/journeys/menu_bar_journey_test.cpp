/*
 * Builds the app's shell over the fixture's services and presses what its menu-bar popup offers:
 * the rows, their buttons, the keep-awake menu and the footer. Results are read from the engine,
 * the router's windows, the fake keep-awake and the list of calls that reached the edge. Rows and
 * menu entries are looked up again for each use, since they can be replaced as the state changes.
 */
#include "journey_fixture.h"

#include "hang_deadline.h"

#include "app/shell/menu_bar_popup.h"
#include "runtime/engine/engine.h"
#include "windows/menu_bar/menu_bar_row.h"
#include "windows/menu_bar/menu_bar_view.h"

#include <QAbstractButton>
#include <QMenu>
#include <QTest>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// The menu-bar window of the app's shell, every row button and footer entry pressed.
class MenuBarJourney : public testsupport::JourneyTest {
protected:
    // The base goes first because services() and router() belong to the app it builds. When the
    // journey ran in a child process there is no app, so no shell is made and shell() must not be
    // called.
    void SetUp() override {
        JourneyTest::SetUp();
        if (!ranElsewhere())
            m_shell = std::make_unique<AppShell>(appShellServices(services()), router());
    }

    AppShell& shell() { return *m_shell; }

    QAbstractButton* button(const QString& name) {
        auto* found = shell().popup().findChild<QAbstractButton*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Null both when the popup has no view yet and when no row has that name, so a test can poll
    // it until the row appears.
    MenuBarRowView* row(const QString& profile) {
        MenuBarView* view = shell().popup().findChild<MenuBarView*>();
        if (!view)
            return nullptr;
        for (MenuBarRowView* shown : view->rowViews()) {
            if (shown->row().profile.name == profile)
                return shown;
        }
        return nullptr;
    }

    // As a member of the derived fixture it is destroyed before the base's app, whose services and
    // router it was built with.
    std::unique_ptr<AppShell> m_shell;
};

TEST_F(MenuBarJourney, ARowOpensItsProfileAndItsButtonsQuitItAndOpenTheTerminal) {
    if (ranElsewhere())
        return;
    const Profile work = addProfile(u"Work"_s);
    shell().popup().show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(u"Work"_s) != nullptr; }, testsupport::hangDeadlineMs));

    // A click on the row away from its buttons.
    MenuBarRowView* shown = row(u"Work"_s);
    // Four pixels from the left edge at half height: in a row 40 pixels high, the point (4, 20).
    QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(4, shown->height() / 2));
    ASSERT_TRUE(waitUntilRunning(work)) << engine().notice().toStdString();

    auto* terminal = row(u"Work"_s)->findChild<QAbstractButton*>(u"terminalButton"_s);
    ASSERT_NE(terminal, nullptr);
    terminal->click();
    EXPECT_EQ(edge(), QStringList{u"terminal Work"_s});

    auto* quit = row(u"Work"_s)->findChild<QAbstractButton*>(u"quitButton"_s);
    ASSERT_NE(quit, nullptr);
    quit->click();
    EXPECT_TRUE(waitUntilQuit(work));
}

TEST_F(MenuBarJourney, OpenAllAndQuitAllReachEveryProfile) {
    if (ranElsewhere())
        return;
    const Profile work = addProfile(u"Work"_s);
    const Profile home = addProfile(u"Home"_s);

    button(u"openAllButton"_s)->click();
    // Both must be running before quitting all, or the waits below could pass for a profile that
    // never started.
    ASSERT_TRUE(waitUntilRunning(work)) << engine().notice().toStdString();
    ASSERT_TRUE(waitUntilRunning(home)) << engine().notice().toStdString();

    button(u"quitAllButton"_s)->click();
    EXPECT_TRUE(waitUntilQuit(work));
    EXPECT_TRUE(waitUntilQuit(home));
}

TEST_F(MenuBarJourney, EveryKeepAwakeEntryReachesKeepingAwake) {
    if (ranElsewhere())
        return;
    auto* menu = shell().popup().findChild<QMenu*>(u"keepAwakeMenu"_s);
    ASSERT_NE(menu, nullptr);
    // The menu is drawn anew as the state changes, so each entry is looked up when it is chosen.
    auto choose = [menu](const QString& title) {
        for (QAction* entry : menu->actions()) {
            if (entry->text() == title) {
                // Triggering can redraw the menu, so the entry is not touched again and the search
                // ends here.
                entry->trigger();
                return true;
            }
        }
        return false;
    };
    for (const QString& title : {u"1 hour"_s, u"4 hours"_s, u"8 hours"_s, u"Until turned off"_s})
        ASSERT_TRUE(choose(title)) << title.toStdString();
    // The hours arrive as minutes, 1, 4 and 8 giving 60, 240 and 480, and "Until turned off" as no
    // limit at all.
    EXPECT_EQ(keepAwake().starts, (QList<std::optional<int>>{60, 240, 480, std::nullopt}));
    EXPECT_TRUE(keepAwake().active());

    ASSERT_TRUE(choose(u"Turn Off"_s));
    // One stop in total, so moving from one duration to the next did not count as stopping.
    EXPECT_EQ(keepAwake().stops, 1);
    EXPECT_FALSE(keepAwake().active());
    // Once nothing is being kept awake, the menu no longer has this entry.
    EXPECT_FALSE(choose(u"Turn Off"_s));
}

TEST_F(MenuBarJourney, TheFooterOpensTheMainAndSettingsWindowsAndQuitsTheApp) {
    if (ranElsewhere())
        return;
    button(u"manageProfilesButton"_s)->click();
    EXPECT_NE(openWindow(u"main"_s), nullptr);
    button(u"settingsButton"_s)->click();
    EXPECT_NE(openWindow(u"settings"_s), nullptr);
    button(u"quitAppButton"_s)->click();
    // The quit is just recorded, so the test goes on; the full match also shows that opening the
    // two windows sent nothing to the edge.
    EXPECT_EQ(edge(), QStringList{u"quitApp"_s});
}

} // namespace
} // namespace quorvel
