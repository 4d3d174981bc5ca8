/*
 * Checks that the root view lists a store's profiles in order and picks up one added later.
 * StoreFixture supplies a ProfileStore with a fake clock and paths under the test home. The view
 * is built on that store, so the fixture is declared first and outlives it.
 */
#include "app/scenes/root_view.h"

#include "fake_clock.h"
#include "hook_recorder.h"
#include "test_home.h"

#include "profiles/profile_store.h"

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
        // The store takes whole lists, so add() appends to the current one and sets it again; the
        // order of add() calls becomes the list order.
        QList<Profile> profiles = store.profiles();
        profiles.append(profile);
        store.setProfiles(profiles);
        return profile;
    }

    // Clock and recorder come before store, whose constructor takes them.
    testsupport::FakeClock clock{QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC)};
    testsupport::HookRecorder recorder;
    ProfileStore store{testsupport::home() + QStringLiteral("/Quorvel/profiles.json"),
                       testsupport::home() + QStringLiteral("/Quorvel/Profiles"), clock, recorder.hooks};
};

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
    f.add(QStringLiteral("Side"));
    EXPECT_EQ(list->count(), 3);
}

} // namespace
