/*
 * Checks that the app's switches are read from a preferences domain, stored on every assignment
 * and passed on to what depends on them. A setter stores the value, notes a local change for sync
 * and signals only if the value differs; the Dock and shortcut switches also apply themselves.
 * Launch at login takes another path: nothing is stored, and the switch shows what the login item
 * reports. The fixture tests use fakes that record the calls they get. The last two tests use a
 * real autostart entry, one of them through the object shared by the whole process.
 */
#include "platform/linux/xdg_login_item.h"
#include "platform/preferences_domain.h"
#include "profiles/app_settings.h"

#include "desktop_launch.h"
#include "fake_login_item.h"
#include "hook_recorder.h"
#include "shell_run.h"
#include "own_process.h"
#include "recording_activation_policy.h"
#include "test_home.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;
using namespace Qt::StringLiterals;
using Policy = ActivationPolicy::Policy;
using Status = LoginItem::Status;

namespace {

// The domain and the fakes outlive the settings made from them, so a second makeSettings() reads
// what the first one stored, as a restart of the app would.
class AppSettingsTest : public ::testing::Test {
protected:
    PreferencesDomain defaults{u"com.quorvel.settings-test"_s};
    testsupport::FakeLoginItem loginItem;
    testsupport::RecordingActivationPolicy activationPolicy;
    testsupport::HookRecorder recorder;

    std::unique_ptr<AppSettings> makeSettings() {
        return std::make_unique<AppSettings>(defaults, loginItem, activationPolicy, recorder.hooks);
    }
};

TEST_F(AppSettingsTest, FirstStartUsesTheDefaultsAndWritesNothing) {
    auto settings = makeSettings();
    EXPECT_TRUE(settings->useProfileIcons());
    EXPECT_TRUE(settings->showInDock());
    EXPECT_FALSE(settings->quitProfilesWithApp());
    EXPECT_TRUE(settings->routeSignInLinks());
    EXPECT_FALSE(settings->profileShortcuts());
    EXPECT_FALSE(settings->launchAtLogin());
    // Reading a default must not store it: the file stays absent until something is assigned.
    EXPECT_FALSE(QFile::exists(defaults.path()));
    EXPECT_EQ(recorder.localChanges, 0);
    EXPECT_TRUE(recorder.hotKeys.isEmpty());
    EXPECT_TRUE(activationPolicy.policies.isEmpty());
}

TEST_F(AppSettingsTest, StoredValuesAreReadWithoutRunningHandlers) {
    // Each value is the opposite of its default in the test above, so a switch that ignored the
    // store would be noticed.
    defaults.setBool(u"useProfileIcons"_s, false);
    defaults.setBool(u"showInDock"_s, false);
    defaults.setBool(u"quitProfilesWithApp"_s, true);
    defaults.setBool(u"routeSignInLinks"_s, false);
    defaults.setBool(u"profileShortcuts"_s, true);
    // Launch at login has no key in the domain; its value comes from the login item's status.
    loginItem.current = Status::enabled;
    auto settings = makeSettings();
    EXPECT_FALSE(settings->useProfileIcons());
    EXPECT_FALSE(settings->showInDock());
    EXPECT_TRUE(settings->quitProfilesWithApp());
    EXPECT_FALSE(settings->routeSignInLinks());
    EXPECT_TRUE(settings->profileShortcuts());
    EXPECT_TRUE(settings->launchAtLogin());
    EXPECT_EQ(recorder.localChanges, 0);
    EXPECT_TRUE(recorder.hotKeys.isEmpty());
    EXPECT_TRUE(activationPolicy.policies.isEmpty());
}

// One switch as data, so that the same steps run for all of them. The setter and getter take the
// object as their first argument, while the signal stays a plain member pointer because QSignalSpy
// needs it in that form.
struct SwitchCase {
    const char* key;
    std::function<void(AppSettings&, bool)> set;
    std::function<bool(const AppSettings&)> get;
    void (AppSettings::*changed)();
};

TEST_F(AppSettingsTest, EveryAssignmentStoresAndNotesTheChangeEvenWithoutAChange) {
    const QList<SwitchCase> cases{
        {"useProfileIcons", &AppSettings::setUseProfileIcons, &AppSettings::useProfileIcons,
         &AppSettings::useProfileIconsChanged},
        {"showInDock", &AppSettings::setShowInDock, &AppSettings::showInDock, &AppSettings::showInDockChanged},
        {"quitProfilesWithApp", &AppSettings::setQuitProfilesWithApp, &AppSettings::quitProfilesWithApp,
         &AppSettings::quitProfilesWithAppChanged},
        {"routeSignInLinks", &AppSettings::setRouteSignInLinks, &AppSettings::routeSignInLinks,
         &AppSettings::routeSignInLinksChanged},
        {"profileShortcuts", &AppSettings::setProfileShortcuts, &AppSettings::profileShortcuts,
         &AppSettings::profileShortcutsChanged},
    };
    auto settings = makeSettings();
    // The change is noted only after the value is stored.
    QString key;
    QVariantList storedWhenNoted;
    // The key is captured by reference, so the hook looks up the switch under test. It reads the
    // store at the moment of the call: a setter that noted the change first would leave a missing
    // or old value in the list.
    recorder.hooks.noteLocalChange.install([&] { storedWhenNoted.append(defaults.storedValues().value(key)); });
    for (const SwitchCase& c : cases) {
        key = QString::fromLatin1(c.key);
        storedWhenNoted.clear();
        QSignalSpy changed(settings.get(), c.changed);
        const bool initial = c.get(*settings);

        // Assigning the value already held gives no signal, yet it turns an unstored default into
        // a stored choice.
        c.set(*settings, initial);
        EXPECT_EQ(changed.count(), 0) << c.key;
        EXPECT_TRUE(defaults.contains(key)) << c.key;
        EXPECT_EQ(defaults.boolValue(key), initial) << c.key;

        c.set(*settings, !initial);
        EXPECT_EQ(changed.count(), 1) << c.key;
        EXPECT_EQ(c.get(*settings), !initial) << c.key;
        EXPECT_EQ(defaults.boolValue(key), !initial) << c.key;
        // For showInDock, which starts as true, the list is true, then false: one note per
        // assignment, each made with the new value already stored.
        EXPECT_EQ(storedWhenNoted, (QVariantList{initial, !initial})) << c.key;
    }
    // Only the two switches that apply themselves reach further, on every assignment too.
    EXPECT_EQ(activationPolicy.policies, (QList<Policy>{Policy::regular, Policy::accessory}));
    // Shortcuts start switched off, so the loop assigns false and then true, and both reach the
    // hot keys although the first changes nothing.
    EXPECT_EQ(recorder.hotKeys, (QList<bool>{false, true}));

    // Both switches already hold these values; they are applied again all the same, which makes
    // the third record in each list.
    settings->setShowInDock(false);
    settings->setProfileShortcuts(true);
    EXPECT_EQ(activationPolicy.policies.last(), Policy::accessory);
    EXPECT_EQ(activationPolicy.policies.size(), 3);
    EXPECT_EQ(recorder.hotKeys, (QList<bool>{false, true, true}));
    EXPECT_EQ(makeSettings()->profileShortcuts(), true);

    // At start the policy follows the stored switch, and nothing is stored or noted for sync.
    const int noted = recorder.localChanges;
    auto restarted = makeSettings();
    // Creating the settings applies nothing, so a start needs this call to bring the policy in
    // line with the stored switch.
    restarted->applyActivationPolicy();
    EXPECT_EQ(activationPolicy.policies.last(), Policy::accessory);
    EXPECT_EQ(recorder.localChanges, noted);
}

// A view that refuses a value and sets the switch back from its change slot.
TEST_F(AppSettingsTest, ASlotThatAssignsAgainHasTheLastWordEverywhere) {
    auto settings = makeSettings();
    // The slot runs inside the outer setShowInDock(false) and assigns true, which signals again;
    // this time the condition is false and the recursion ends. When control returns to the outer
    // call, it must not store or apply its own outdated false, or the store and the policy would
    // contradict the getter.
    QObject::connect(settings.get(), &AppSettings::showInDockChanged, settings.get(), [&settings] {
        if (!settings->showInDock())
            settings->setShowInDock(true);
    });
    settings->setShowInDock(false);
    EXPECT_TRUE(settings->showInDock());
    EXPECT_EQ(defaults.storedValues().value(u"showInDock"_s), QVariant(true));
    EXPECT_EQ(activationPolicy.policies.last(), Policy::regular);
    // New settings read only the store, so this shows that the slot's value would also survive a
    // restart.
    EXPECT_TRUE(makeSettings()->showInDock());
}

TEST_F(AppSettingsTest, LaunchAtLoginShowsWhatTheLoginItemReports) {
    auto settings = makeSettings();
    QSignalSpy changed(settings.get(), &AppSettings::launchAtLoginChanged);

    settings->setLaunchAtLogin(true);
    EXPECT_TRUE(settings->launchAtLogin());
    EXPECT_EQ(changed.count(), 1);
    settings->setLaunchAtLogin(false);
    EXPECT_FALSE(settings->launchAtLogin());
    // Each assignment reaches the login item exactly once and in order.
    EXPECT_EQ(loginItem.calls, (QStringList{u"register"_s, u"unregister"_s}));

    // Approval pending: registering does not make it enabled.
    loginItem.current = Status::requiresApproval;
    settings->setLaunchAtLogin(true);
    EXPECT_FALSE(settings->launchAtLogin());

    // A failing service is not reported; the switch shows the status afterwards, and is told to, so that a
    // switch the user turned jumps back.
    loginItem.current = Status::enabled;
    loginItem.fail = true;
    // Drops the signals of the earlier assignments, so the one counted below comes from the failed
    // attempt.
    changed.clear();
    settings->setLaunchAtLogin(false);
    EXPECT_TRUE(settings->launchAtLogin());
    EXPECT_EQ(changed.count(), 1);

    // The login item itself holds this state, so there is no copy in the domain that could
    // disagree with it and nothing to note for sync.
    EXPECT_FALSE(defaults.contains(u"launchAtLogin"_s));
    EXPECT_EQ(recorder.localChanges, 0);
}

// The app was moved since launch at login was turned on: at the next start the entry starts it where it now lies,
// while one the user switched off in the desktop, or none at all, stays as it was.
TEST(AppSettingsLoginItem, EachStartPointsAnEnabledLoginItemAtTheAppWhereItRunsNow) {
    // An empty "before" means that no entry exists when the app starts.
    struct Case {
        const char* what;
        QByteArray before;
        bool followsTheApp;
    };
    // This entry names the app's old path directly, not a link, and quotes it because of the
    // space.
    const QByteArray oldPlace = "Exec=\"/old place/Quorvel.app/Contents/MacOS/quorvel\"\n";
    const QList<Case> cases{
        {"on", "[Desktop Entry]\nType=Application\nName=Quorvel\n" + oldPlace, true},
        {"switched off in the desktop",
         "[Desktop Entry]\nType=Application\nName=Quorvel\n" + oldPlace + "X-GNOME-Autostart-enabled=false\n", false},
        {"off", {}, false},
    };
    const QString records = testsupport::makeFolder(testsupport::home() + u"/started"_s);
    const QString recorder = testsupport::writeRecorder(records);
    // The new path holds spaces, brackets and a percent sign, so the renewed entry has to work for
    // a path with reserved characters too.
    const QString moved = testsupport::home() + u"/Apps (moved) 100%/Quorvel.app/Contents/MacOS/quorvel"_s;
    testsupport::makeFolder(moved.left(moved.lastIndexOf(u'/')));
    // The recorder is put only at the new place, so the launch below succeeds only if the entry
    // was really renewed.
    ASSERT_TRUE(QFile::copy(recorder, moved));
    PreferencesDomain defaults{u"com.quorvel.settings-test"_s};
    testsupport::RecordingActivationPolicy activationPolicy;
    testsupport::HookRecorder hooks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XdgLoginItem item(moved);
        // All cases share one entry path, and the case before leaves its entry there, so "off" has
        // to remove it first.
        if (c.before.isEmpty())
            QFile::remove(item.entryPath());
        else
            testsupport::writeFile(item.entryPath(), c.before);

        // The settings live for this one statement, like a start of the app that does nothing but
        // renew the entry.
        AppSettings(defaults, item, activationPolicy, hooks.hooks).renewLoginItem();

        if (!c.followsTheApp) {
            // An entry that was switched off must stay, and a missing one must not be created.
            EXPECT_EQ(QFile::exists(item.entryPath()), !c.before.isEmpty());
            if (!c.before.isEmpty()) {
                // Compared byte for byte, because even a rewrite that kept the entry switched off
                // would count as touching it.
                EXPECT_EQ(testsupport::readFile(item.entryPath()), c.before);
            }
            continue;
        }
        EXPECT_EQ(item.status(), Status::enabled);
        EXPECT_EQ(testsupport::validationReport(item.entryPath()), QString());
        ASSERT_EQ(testsupport::gioLaunch(item.entryPath()), 0);
        EXPECT_EQ(testsupport::recordedArguments(records), QList<QByteArray>());
    }
}

TEST(AppSettingsShared, ReadsTheAppsUserDefaultsAndAutostartEntry) {
    // The shared settings and the standard defaults exist once per process, so the checks run in a
    // process of their own; where this returns true, there is nothing left to do here.
    if (testsupport::ranInOwnProcess())
        return;
    // The stored value and the entry must be in place before the first call to shared(), since the
    // object it returns may read them when it is created.
    PreferencesDomain::standardUserDefaults().setBool(u"showInDock"_s, false);
    testsupport::writeFile(testsupport::home() + u"/.config/autostart/quorvel.desktop"_s,
                           "[Desktop Entry]\nType=Application\nExec=quorvel\n");
    EXPECT_FALSE(AppSettings::shared().showInDock());
    // Nothing was stored for this switch, so its default shows through beside the stored one.
    EXPECT_TRUE(AppSettings::shared().useProfileIcons());
    // The entry has no GNOME key, which counts as enabled.
    EXPECT_TRUE(AppSettings::shared().launchAtLogin());
}

} // namespace
