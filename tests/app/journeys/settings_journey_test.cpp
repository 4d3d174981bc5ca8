/*
 * Clicks through the settings window and checks each result in the state behind it: AppSettings,
 * CloudSync, the Dock, the clipboard or the recorded desktop calls. SetUp() opens the window
 * through the router and stores it in window, which child() and showTab() search, so a test that
 * closes the window has to set window again. The settings objects are shared, so the switches are
 * clicked twice and end as they began.
 */
#include "journey_fixture.h"

#include "profiles/app_settings.h"
#include "profiles/sync/cloud_sync.h"
#include "runtime/dock/dock_pinning.h"

#include "test_home.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// The settings window as the menu-bar window and the main window open it, each tab's switches and buttons pressed.
class SettingsJourney : public testsupport::JourneyTest {
protected:
    // A plain return here does not stop the test body from running, so every test repeats the
    // ranElsewhere() check before it touches window, which is still null in that case.
    void SetUp() override {
        JourneyTest::SetUp();
        if (ranElsewhere())
            return;
        ASSERT_TRUE(router().openSettings());
        window = qobject_cast<QTabWidget*>(openWindow(u"settings"_s));
        ASSERT_NE(window, nullptr);
    }

    // ASSERT needs a function that returns void, so a miss is recorded with EXPECT and the null
    // pointer goes back to the caller.
    template <typename Widget> Widget* child(const QString& name) {
        auto* found = window->findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // A title that matches no tab leaves the current one in place, and the check after the loop
    // reports it. That ASSERT ends showTab() alone, not the calling test.
    void showTab(const QString& title) {
        for (int index = 0; index < window->count(); ++index) {
            if (window->tabText(index) == title)
                window->setCurrentIndex(index);
        }
        ASSERT_EQ(window->tabText(window->currentIndex()), title);
    }

    QTabWidget* window = nullptr;
};

// Each switch changes its setting and shows what the setting became; a second click puts it back.
TEST_F(SettingsJourney, EverySwitchOfTheGeneralTabChangesItsSetting) {
    if (ranElsewhere())
        return;
    showTab(u"General"_s);
    AppSettings& settings = AppSettings::shared();
    const QList<std::pair<QString, std::function<bool()>>> switches = {
        {u"launchAtLogin"_s, [&settings] { return settings.launchAtLogin(); }},
        {u"showInDock"_s, [&settings] { return settings.showInDock(); }},
        {u"quitProfilesWithApp"_s, [&settings] { return settings.quitProfilesWithApp(); }},
        {u"profileShortcuts"_s, [&settings] { return settings.profileShortcuts(); }},
        {u"useProfileIcons"_s, [&settings] { return settings.useProfileIcons(); }},
    };
    for (const auto& [name, value] : switches) {
        SCOPED_TRACE(name.toStdString());
        auto* box = child<QCheckBox>(name);
        ASSERT_NE(box, nullptr);
        const bool before = value();
        ASSERT_EQ(box->isChecked(), before);
        box->click();
        EXPECT_EQ(value(), !before);
        // Looked up by name again, so the check holds even if the click replaced the widget.
        EXPECT_EQ(child<QCheckBox>(name)->isChecked(), !before);
        child<QCheckBox>(name)->click();
        EXPECT_EQ(value(), before);
    }
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SettingsJourney, TheDockButtonsRestoreTheDockFromItsBackupAndRestartIt) {
    if (ranElsewhere())
        return;
    // Pinning an app backs the Dock up first; the window built afterwards offers to put that backup back.
    const QString app = testsupport::home() + u"/Applications/Notes.app"_s;
    ASSERT_TRUE(pinToDock(app, u"Notes"_s, std::nullopt));
    window->close();
    // Runs deletions queued by deleteLater() without an event loop, so a closed window waiting for
    // one is gone before openSettings() is called again. The old pointer must not be used until
    // window is set below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(router().openSettings());
    window = qobject_cast<QTabWidget*>(openWindow(u"settings"_s));
    ASSERT_NE(window, nullptr);
    showTab(u"General"_s);

    auto* restore = child<QAbstractButton>(u"restoreDock"_s);
    ASSERT_FALSE(restore->isHidden());
    restore->click();
    EXPECT_FALSE(isPinnedInDock(app));

    child<QAbstractButton>(u"refreshDock"_s)->click();
    EXPECT_EQ(edge(), QStringList{u"restartDock"_s});
}

TEST_F(SettingsJourney, TheClaudeTabOpensTheDownloadPageCopiesTheShellLineAndRoutesSignInLinks) {
    if (ranElsewhere())
        return;
    showTab(u"Claude"_s);
    child<QAbstractButton>(u"getLatestClaude"_s)->click();
    // Has to stop the test on an empty list, because constFirst() needs an entry.
    ASSERT_EQ(desktop().calls.size(), 1);
    EXPECT_TRUE(desktop().calls.constFirst().startsWith(u"url https://"_s))
        << desktop().calls.constFirst().toStdString();

    child<QAbstractButton>(u"copyShellLine"_s)->click();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(u"export PATH="_s));
    EXPECT_EQ(QApplication::clipboard()->text(), child<QLabel>(u"shellLine"_s)->text());

    auto* route = child<QCheckBox>(u"routeSignInLinks"_s);
    const bool before = AppSettings::shared().routeSignInLinks();
    route->click();
    EXPECT_EQ(AppSettings::shared().routeSignInLinks(), !before);
    child<QCheckBox>(u"routeSignInLinks"_s)->click();
    EXPECT_EQ(AppSettings::shared().routeSignInLinks(), before);
}

TEST_F(SettingsJourney, TheICloudTabTurnsSyncOnAndOff) {
    if (ranElsewhere())
        return;
    showTab(u"iCloud"_s);
    CloudSync& cloud = CloudSync::shared();
    const bool before = cloud.enabled();
    child<QCheckBox>(u"cloudSyncEnabled"_s)->click();
    EXPECT_EQ(cloud.enabled(), !before);
    auto* syncNow = child<QAbstractButton>(u"cloudSyncNow"_s);
    // isVisibleTo() asks whether the button is hidden within the window, not whether the window is
    // on screen, so the click is made just when the tab offers it.
    if (syncNow->isVisibleTo(window))
        syncNow->click();
    child<QCheckBox>(u"cloudSyncEnabled"_s)->click();
    EXPECT_EQ(cloud.enabled(), before);
    EXPECT_TRUE(window->isVisible());
}

} // namespace
} // namespace quorvel
