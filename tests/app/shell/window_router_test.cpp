/*
 * Drives one WindowRouter through refusal, first opening, raising and rebuilding of its windows.
 * The content builders count or list their calls, which tells a newly built window from one that
 * was merely brought back. The steps share the router and these records, so later expectations
 * depend on the earlier calls.
 */
#include "app/shell/window_router.h"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

TEST(WindowRouter, OpensEachWindowOnceAndRaisesItAfterwards) {
    WindowRouter router;
    // Without a content builder there is nothing to show, so both openings report false.
    EXPECT_FALSE(router.openMain());
    EXPECT_FALSE(router.openSetup(QUuid::createUuid()));

    int mainBuilt = 0;
    router.setMainContent([&mainBuilt] {
        ++mainBuilt;
        return std::make_unique<QLabel>(QStringLiteral("main"));
    });
    QList<std::optional<QUuid>> setupsBuilt;
    router.setSetupContent([&setupsBuilt](std::optional<QUuid> profile) {
        setupsBuilt.append(profile);
        auto label = std::make_unique<QLabel>(QStringLiteral("setup"));
        if (profile)
            label->setWindowTitle(QStringLiteral("Claude setup · Work"));
        return label;
    });

    QSignalSpy opened(&router, &WindowRouter::windowOpened);
    ASSERT_TRUE(router.openMain());
    QWidget* main = router.window(QStringLiteral("main"));
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->isWindow());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quorvel"));
    main->showMinimized();
    ASSERT_TRUE(router.openMain());
    EXPECT_EQ(router.window(QStringLiteral("main")), main);
    EXPECT_FALSE(main->isMinimized());
    EXPECT_EQ(mainBuilt, 1);

    const QUuid work = QUuid::createUuid();
    const QUuid home = QUuid::createUuid();
    ASSERT_TRUE(router.openSetup(work));
    ASSERT_TRUE(router.openSetup(home));
    ASSERT_TRUE(router.openSetup(work));
    // The third call finds the window for work still open, so the builder ran for two profiles,
    // not three.
    EXPECT_EQ(setupsBuilt, (QList<std::optional<QUuid>>{work, home}));
    QWidget* setup = router.window(QStringLiteral("setup/") + work.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->windowTitle(), QStringLiteral("Claude setup · Work"));
    EXPECT_EQ(setup->size(), QSize(960, 560));
    // Raising counts as opening: two calls for main and three for setups give 5.
    EXPECT_EQ(opened.size(), 5);

    // A closed window is built anew the next time.
    main->close();
    // Deferred deletion waits for an event loop, which this test does not run, so it is forced
    // here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(router.window(QStringLiteral("main")));
    ASSERT_TRUE(router.openMain());
    EXPECT_EQ(mainBuilt, 2);
}

} // namespace
