#include "journey_fixture.h"

#include "profiles/app_settings.h"
#include "profiles/profile_store.h"
#include "runtime/engine/engine.h"
#include "services/updates/profiles_quitting.h"

#include <QTest>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

class UpdateJourney : public testsupport::JourneyTest {
protected:
    QStringList quitting() { return profilesQuittingWithApp(AppSettings::shared(), ProfileStore::shared(), engine()); }
};

// The question before an update names the profiles its relaunch quits: the running ones, in the user's order, and
// only when they quit with the app.
TEST_F(UpdateJourney, TheProfilesAnUpdateQuitsAreTheRunningOnesWhenTheyQuitWithTheApp) {
    if (ranElsewhere())
        return;
    const Profile work = addProfile(u"Work"_s);
    const Profile idle = addProfile(u"Idle"_s);
    const Profile home = addProfile(u"Home"_s);
    AppSettings::shared().setQuitProfilesWithApp(true);
    EXPECT_EQ(quitting(), QStringList());

    engine().open(home);
    engine().open(work);
    ASSERT_TRUE(waitUntilRunning(work)) << engine().notice().toStdString();
    ASSERT_TRUE(waitUntilRunning(home)) << engine().notice().toStdString();
    EXPECT_EQ(quitting(), (QStringList{u"Work"_s, u"Home"_s}));

    AppSettings::shared().setQuitProfilesWithApp(false);
    EXPECT_EQ(quitting(), QStringList());
    AppSettings::shared().setQuitProfilesWithApp(true);
    engine().quit(home);
    ASSERT_TRUE(waitUntilQuit(home));
    EXPECT_EQ(quitting(), QStringList{u"Work"_s});
    EXPECT_FALSE(engine().isRunning(idle));
}

} // namespace
} // namespace quorvel
