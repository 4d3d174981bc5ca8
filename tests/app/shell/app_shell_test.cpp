/*
 * Checks how the shell starts with and without a tray, and where its popup is placed. With no
 * tray, start() opens the router's main window and the shell keeps asking trayAvailable until it
 * answers true, then creates the item and stops asking. The tests count those calls through
 * lambdas that capture locals by reference, so the locals are declared before the shell that calls
 * them.
 */
#include "menu_bar/menu_bar_fixture.h"

#include "hang_deadline.h"

#include "app/shell/app_shell.h"
#include "app/shell/menu_bar_popup.h"
#include "app/shell/window_router.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The shell's services over the fixture, with no settings or quit to reach and the given look for a tray.
ShellServices lookingForATray(testsupport::MenuBarFixture& f, std::function<bool()> trayAvailable) {
    // The two empty braces stand for the settings and quit callbacks, so a test using these
    // services must not trigger either.
    return {*f.store, f.runner, f.keepAwake, f.emails, {}, {}, std::move(trayAvailable)};
}

TEST(AppShell, WithoutATrayTheMainWindowOpensAtStart) {
    testsupport::MenuBarFixture f;
    WindowRouter router;
    router.setMainContent([] { return std::make_unique<QLabel>(QStringLiteral("profiles")); });
    router.setSettingsContent([] { return std::make_unique<QLabel>(QStringLiteral("settings")); });
    int quits = 0;
    // The last service, trayAvailable, is left out here, so the shell falls back on its own way of
    // looking for a tray.
    AppShell shell({*f.store, f.runner, f.keepAwake, f.emails, [](const Profile&) {}, [&quits] { ++quits; }}, router);

    // The offscreen platform has no tray.
    shell.start();
    EXPECT_FALSE(shell.item());
    ASSERT_TRUE(router.window(QStringLiteral("main")));
    EXPECT_TRUE(router.window(QStringLiteral("main"))->isVisible());

    // The menu's entries open the router's windows, which take the place of the popup, and quit the app.
    shell.popup().show();
    shell.model().openSettings();
    EXPECT_TRUE(router.window(QStringLiteral("settings")));
    EXPECT_FALSE(shell.popup().isVisible());
    shell.model().quitApp();
    EXPECT_EQ(quits, 1);
}

TEST(AppShell, ATrayThatAppearsLaterGetsTheItemAndIsThenNoLongerLookedFor) {
    testsupport::MenuBarFixture f;
    WindowRouter router;
    router.setMainContent([] { return std::make_unique<QLabel>(QStringLiteral("profiles")); });
    bool tray = false;
    int looks = 0;
    AppShell shell(lookingForATray(f,
                                   [&] {
                                       ++looks;
                                       return tray;
                                   }),
                   router);
    shell.start();
    EXPECT_FALSE(shell.item());
    ASSERT_TRUE(router.window(QStringLiteral("main")));

    // The tray host starts after the app.
    tray = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.item() != nullptr; }, quorvel::testsupport::hangDeadlineMs));
    // Read only after the item exists, because the number of looks before that depends on timing.
    // Three further poll periods must then add none.
    const int looksWhenFound = looks;
    QTest::qWait(3 * AppShell::trayPollMs);
    EXPECT_EQ(looks, looksWhenFound) << "the shell kept polling once the tray was there";
}

TEST(AppShell, WithATrayAtStartTheItemShowsAndNothingPolls) {
    testsupport::MenuBarFixture f;
    WindowRouter router;
    router.setMainContent([] { return std::make_unique<QLabel>(QStringLiteral("profiles")); });
    int looks = 0;
    AppShell shell(lookingForATray(f,
                                   [&] {
                                       ++looks;
                                       return true;
                                   }),
                   router);
    shell.start();
    EXPECT_TRUE(shell.item());
    // With an item to click, the main window is not opened at start.
    EXPECT_FALSE(router.window(QStringLiteral("main")));
    QTest::qWait(2 * AppShell::trayPollMs);
    // The single look is the one start() makes; two poll periods later there is still no second.
    EXPECT_EQ(looks, 1);
}

TEST(AppShell, PopupPositionStaysOnTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QSize popup(322, 400);
    struct Case {
        const char* where;
        QRect item;
        QPoint expected;
    };
    // At the top middle, QRect puts the item's centre at x 611, and 611 less half the popup's 322
    // is 450. At the right corner x is held to 1280 - 322 = 958, and at the left corner to 0. The
    // popup sits 4 pixels below the item, 24 + 4 = 28, or above it when there is no room below,
    // 776 - 400 - 4 = 372.
    for (const Case& c : {
             Case{"top middle", QRect(600, 0, 24, 24), QPoint(450, 28)},
             Case{"top right corner", QRect(1256, 0, 24, 24), QPoint(958, 28)},
             Case{"bottom left corner", QRect(0, 776, 24, 24), QPoint(0, 372)},
         })
        EXPECT_EQ(popupPosition(c.item, popup, screen), c.expected) << c.where;
}

} // namespace
