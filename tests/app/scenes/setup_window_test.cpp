/*
 * Opens a setup window through the router and follows it while its profile is renamed and then
 * removed from the store. The window takes a profile id and the store, and its title and text must
 * change as soon as setProfiles() returns, since the tests run no event loop in between. A second
 * test checks that the root view's list follows the same kind of store.
 */
#include "app/scenes/root_view.h"
#include "app/scenes/setup_window.h"
#include "app/shell/window_router.h"

#include "fake_clock.h"
#include "hook_recorder.h"
#include "test_home.h"

#include "profiles/profile_store.h"

#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

struct StoreFixture {
    Profile add(const QString& name) {
        Profile profile;
        profile.id = QUuid::createUuid();
        profile.name = name;
        profile.codeDir = testsupport::home() + QStringLiteral("/code-") + name;
        QList<Profile> profiles = store.profiles();
        profiles.append(profile);
        store.setProfiles(profiles);
        return profile;
    }

    // Members are built in this order and destroyed in reverse, so clock and recorder exist for as
    // long as the store that was given them.
    testsupport::FakeClock clock{QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC)};
    testsupport::HookRecorder recorder;
    ProfileStore store{testsupport::home() + QStringLiteral("/Quorvel/profiles.json"),
                       testsupport::home() + QStringLiteral("/Quorvel/Profiles"), clock, recorder.hooks};
};

TEST(SetupWindow, NamesItsProfileAndShowsNotFoundWithoutOneAndNeverClosesItself) {
    StoreFixture f;
    const Profile work = f.add(QStringLiteral("Work"));
    WindowRouter router;
    // The factory holds f by reference, which works because f is declared before the router and so
    // outlives it.
    router.setSetupContent(
        [&f](std::optional<QUuid> id) { return std::make_unique<scenes::SetupWindow>(id, f.store); });

    ASSERT_TRUE(router.openSetup(work.id));
    // The router keys a setup window by profile id, written without braces, so a rename leaves the
    // key valid.
    const QString key = QStringLiteral("setup/") + work.id.toString(QUuid::WithoutBraces);
    QWidget* window = router.window(key);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Claude setup · Work"));
    EXPECT_EQ(window->size(), QSize(960, 560));
    auto* text = window->findChild<QLabel*>(QStringLiteral("setupText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), work.codeDir);

    // Renamed, then removed while the window is open.
    Profile renamed = work;
    // The copy keeps its id, so the store sees the same profile under another name.
    renamed.name = QStringLiteral("Office");
    f.store.setProfiles({renamed});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Claude setup · Office"));
    f.store.setProfiles({});
    EXPECT_EQ(text->text(), QStringLiteral("Profile not found"));
    // The same pointer under the same key shows that the window was kept, not closed and opened
    // anew.
    EXPECT_EQ(router.window(key), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_GE(window->minimumWidth(), 400);
    EXPECT_GE(window->minimumHeight(), 200);

    // Restored without a profile.
    scenes::SetupWindow none(std::nullopt, f.store);
    EXPECT_EQ(none.findChild<QLabel*>(QStringLiteral("setupText"))->text(), QStringLiteral("Profile not found"));
}

TEST(RootView, ListsTheProfilesInStoreOrderAndFollowsTheStore) {
    StoreFixture f;
    f.add(QStringLiteral("Work"));
    f.add(QStringLiteral("Home"));
    scenes::RootView view(f.store);
    auto* list = view.findChild<QListWidget*>(QStringLiteral("rootProfiles"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Work"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Home"));
    // Added after the view was built, so the third row can come only from the view following the
    // store.
    f.add(QStringLiteral("Side"));
    EXPECT_EQ(list->count(), 3);
}

} // namespace
