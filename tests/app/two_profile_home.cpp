/*
 * Seeds the test's home before an app runs on it: the fixture Claude goes into Applications, two
 * profiles go into the store at the app's own paths, and three preferences are set. The store,
 * clock and recorder end with the call, so the caller gets just the profile values.
 */
#include "two_profile_home.h"

#include "platform/preferences_domain.h"
#include "profiles/app_paths.h"
#include "profiles/profile_store.h"

#include "fake_clock.h"
#include "fixture_app.h"
#include "hook_recorder.h"
#include "stored_profile.h"
#include "test_home.h"

#include <QDateTime>

namespace quorvel::testsupport {

QList<Profile> prepareTwoProfileHome(bool quitProfilesWithApp) {
    makeFixtureApp(home() + QStringLiteral("/Applications"));
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    HookRecorder recorder;
    ProfileStore store(paths::profilesFileURL(), paths::profilesRootURL(), clock, recorder.hooks);
    // A braced list is evaluated left to right, so "Work" is added before "Home" and comes first
    // in the result.
    const QList<Profile> profiles{addStoredProfile(store, QStringLiteral("Work")),
                                  addStoredProfile(store, QStringLiteral("Home"))};
    PreferencesDomain defaults(QString::fromLatin1(PreferencesDomain::appDomain));
    defaults.setBool(QStringLiteral("useProfileIcons"), false);
    defaults.setBool(QStringLiteral("quitProfilesWithApp"), quitProfilesWithApp);
    defaults.setBool(QStringLiteral("explainedPermissionPrompts"), true);
    return profiles;
}

} // namespace quorvel::testsupport
