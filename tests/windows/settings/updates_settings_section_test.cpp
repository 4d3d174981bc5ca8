/*
 * Builds an UpdatesSettingsSection over a real UpdateManager with a fake updater and checks what
 * it shows when updates are unconfigured, configured or unable to start. Info.plist entries decide
 * the state of the manager, and the section reads the manager and a fixed clock. Clicks travel
 * from the section through the manager to the updater, and the answer returns only when the test
 * makes the updater report it. The manager and the clock are declared before the section so that
 * they outlive it. A table test at the end covers the wording of relative dates.
 */
#include "windows/settings/updates_settings_section.h"

#include "fake_clock.h"
#include "fake_timer_scheduler.h"
#include "platform/prompter_hook.h"
#include "services/updates/relative_date.h"
#include "updates/fake_updater.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using testsupport::FakeClock;
using testsupport::FakeTimerScheduler;
using testsupport::ManagedFakeUpdater;
using testsupport::writeInfo;

// One fixed instant serves as the clock's present and as the base for times in the past, so the
// relative texts come out exact.
const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// Reads the label's text as HTML and returns what the user would see, without tags and with
// entities resolved.
QString plainText(const QLabel* label) {
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// The assertion below ends only this helper when it fails; the calling test continues.
void saveScreenshot(QWidget& widget, const QString& name) {
    // The width is fixed and the height follows the content, so a longer text gives a taller
    // picture.
    widget.resize(480, widget.sizeHint().height());
    widget.show();
    // Lets the layouts take in the latest texts.
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral(QUORVEL_REVIEW_DIR));
    ASSERT_TRUE(widget.grab().save(QStringLiteral(QUORVEL_REVIEW_DIR) + u'/' + name));
}

// A manager over an Info.plist with these entries that asks through the app's prompter and names no running profile.
std::unique_ptr<UpdateManager> managerOver(const QVariantMap& info, const UpdateManager::UpdaterFactory& makeUpdater,
                                           FakeTimerScheduler& timers) {
    return std::make_unique<UpdateManager>(writeInfo(info), makeUpdater, timers, PrompterHook::shared(),
                                           [] { return QStringList(); });
}

// Includes every label below the widget in the order of the child tree, so comparing the whole
// list also catches an extra or misplaced text.
QStringList labelTexts(const QWidget& widget) {
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        texts.append(plainText(label));
    return texts;
}

TEST(UpdatesSettingsSection, UnconfiguredItShowsTheVersionAndTheNoteOnly) {
    FakeClock clock(now);
    FakeTimerScheduler timers;
    ManagedFakeUpdater made;
    // Both update entries are filled in, yet the section must treat these values as not
    // configured; an entry being present is not enough.
    const auto manager = managerOver({{u"QuorvelUpdateFeedURL"_s, u"https://updates.quorvel.invalid/feed.json"_s},
                                      {u"QuorvelUpdatePublicKey"_s, u"PLACEHOLDER"_s},
                                      {u"CFBundleShortVersionString"_s, u"0.1.0"_s}},
                                     made.factory(), timers);
    UpdatesSettingsSection section(*manager, clock);
    EXPECT_EQ(section.findChild<QLabel*>(u"updatesVersion"_s)->text(), u"0.1.0"_s);
    EXPECT_EQ(section.findChild<QLabel*>(u"updatesNotConfigured"_s)->text(), u"Update feed not configured yet."_s);
    // A search without a name finds any check box at all. Null means that none was made, not that
    // one is hidden.
    EXPECT_EQ(section.findChild<QCheckBox*>(), nullptr);
    EXPECT_EQ(section.findChild<QPushButton*>(), nullptr);
    EXPECT_EQ(labelTexts(section),
              (QStringList{u"Quorvel Updates"_s, u"Quorvel"_s, u"0.1.0"_s, u"Update feed not configured yet."_s,
                           u"Updates are signed and verified before installing. Only the version list is requested; "
                           u"no profile or account information is sent."_s}));
    saveScreenshot(section, u"updates-settings-unconfigured.png"_s);
}

TEST(UpdatesSettingsSection, ConfiguredItFollowsTheManagerAndForwardsTheUsersIntents) {
    FakeClock clock(now);
    FakeTimerScheduler timers;
    // The updater starts unable to check, with automatic checks on and no earlier check, which
    // gives the disabled button, the checked switch and "Not checked yet" below.
    ManagedFakeUpdater made({.can = false, .automatic = true, .last = std::nullopt});
    const auto manager = managerOver({{u"QuorvelUpdateFeedURL"_s, u"https://updates.example.org/feed.json"_s},
                                      {u"QuorvelUpdatePublicKey"_s, u"x6O//W/SrX3meboXxUb7MnFkNlUuv3wHsmoVwCKoMlY="_s}},
                                     made.factory(), timers);
    UpdatesSettingsSection section(*manager, clock);
    auto* toggle = section.findChild<QCheckBox*>(u"updatesAutomaticChecks"_s);
    auto* lastCheck = section.findChild<QLabel*>(u"updatesLastCheck"_s);
    auto* checkNow = section.findChild<QPushButton*>(u"updatesCheckNow"_s);
    ASSERT_TRUE(toggle && lastCheck && checkNow);
    // The entries above hold no version, and the section shows a question mark in its place.
    EXPECT_EQ(section.findChild<QLabel*>(u"updatesVersion"_s)->text(), u"?"_s);
    EXPECT_EQ(section.findChild<QLabel*>(u"updatesNotConfigured"_s), nullptr);
    EXPECT_EQ(toggle->text(), u"Automatically check for updates"_s);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(plainText(lastCheck), u"Not checked yet"_s);
    EXPECT_EQ(checkNow->text(), u"Check Now"_s);
    EXPECT_FALSE(checkNow->isEnabled());
    saveScreenshot(section, u"updates-settings-never-checked.png"_s);

    // Setting the field notifies nobody, so it must come before the report on the next line, which
    // makes the section read the updater again. Five minutes is 300 seconds back from now.
    made.updater->last = now.addSecs(-5 * 60);
    made.updater->reportCanCheck(true);
    EXPECT_TRUE(checkNow->isEnabled());
    EXPECT_EQ(plainText(lastCheck), u"Last checked 5 minutes ago"_s);
    QTest::mouseClick(checkNow, Qt::LeftButton);
    EXPECT_EQ(made.updater->checks, 1);

    // The switch asks the updater and shows what the updater then says.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(made.updater->automaticRequests, QList<bool>{false});
    // The click has already flipped the box by itself, so the section must set it back to the
    // updater's value until the updater reports the change.
    EXPECT_TRUE(toggle->isChecked());
    made.updater->reportAutomatic(false);
    EXPECT_FALSE(toggle->isChecked());
    saveScreenshot(section, u"updates-settings-checked.png"_s);
}

TEST(UpdatesSettingsSection, ItShowsWhatTheUsersCheckFoundAndWhyNoCheckCanRun) {
    FakeClock clock(now);
    FakeTimerScheduler timers;
    ManagedFakeUpdater made;
    const auto manager = managerOver({{u"QuorvelUpdateFeedURL"_s, u"https://updates.example.org/feed.json"_s},
                                      {u"QuorvelUpdatePublicKey"_s, u"x6O//W/SrX3meboXxUb7MnFkNlUuv3wHsmoVwCKoMlY="_s},
                                      {u"CFBundleShortVersionString"_s, u"2.0.1"_s}},
                                     made.factory(), timers);
    UpdatesSettingsSection section(*manager, clock);
    // Needed because isVisible() is false for every child of a window that is not shown, which
    // would make the check of the empty result meaningless.
    section.show();
    auto* result = section.findChild<QLabel*>(u"updatesCheckResult"_s);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->isVisible());

    QTest::mouseClick(section.findChild<QPushButton*>(u"updatesCheckNow"_s), Qt::LeftButton);
    // Ends the check that the click began, with the text of its failure, which the section shows
    // as it is.
    emit made.updater->cycleFinished(u"The update feed could not be loaded: Connection refused"_s);
    EXPECT_TRUE(result->isVisible());
    EXPECT_EQ(result->text(), u"The update feed could not be loaded: Connection refused"_s);
    saveScreenshot(section, u"updates-settings-check-failed.png"_s);
    QTest::mouseClick(section.findChild<QPushButton*>(u"updatesCheckNow"_s), Qt::LeftButton);
    // An empty text means the check ended without an error. The section then replaces the old
    // failure with the version from the entries.
    emit made.updater->cycleFinished({});
    EXPECT_EQ(result->text(), u"Quorvel 2.0.1 is the latest version."_s);

    // The factory returns no updater, as when the key cannot be used. The entries are present, so
    // the controls are made but have nothing to act on.
    const auto broken = managerOver(
        {{u"QuorvelUpdateFeedURL"_s, u"https://updates.example.org/feed.json"_s},
         {u"QuorvelUpdatePublicKey"_s, u"not a key"_s}},
        [](UpdaterDelegate&, const UpdateConfiguration&) { return std::unique_ptr<Updater>(); }, timers);
    UpdatesSettingsSection brokenSection(*broken, clock);
    brokenSection.show();
    auto* reason = brokenSection.findChild<QLabel*>(u"updatesCheckResult"_s);
    ASSERT_TRUE(reason);
    // The reason is there without a click, since no check could be started to bring it up.
    EXPECT_TRUE(reason->isVisible());
    EXPECT_TRUE(reason->text().contains(u"update key"_s)) << qPrintable(reason->text());
    EXPECT_FALSE(brokenSection.findChild<QPushButton*>(u"updatesCheckNow"_s)->isEnabled());
    // Without an updater the switch could only snap back: it says so by being off limits.
    EXPECT_FALSE(brokenSection.findChild<QCheckBox*>(u"updatesAutomaticChecks"_s)->isEnabled());
    saveScreenshot(brokenSection, u"updates-settings-invalid-key.png"_s);
}

TEST(RelativeDate, SaysHowLongAgoOrHowSoon) {
    // Seconds before now, negative for the future. Whole units are counted and the rest dropped:
    // 330 seconds gives 5 minutes, 26 hours gives 1 day and 15 days gives 2 weeks. The pair 59 and
    // 60 marks where "just now" ends.
    const std::vector<std::pair<qint64, QString>> cases{
        {0, u"just now"_s},
        {59, u"just now"_s},
        {60, u"1 minute ago"_s},
        {5 * 60 + 30, u"5 minutes ago"_s},
        {3600, u"1 hour ago"_s},
        {26 * 3600, u"1 day ago"_s},
        {15 * 86400, u"2 weeks ago"_s},
        {400 * 86400, u"1 year ago"_s},
        {-2 * 3600, u"in 2 hours"_s},
    };
    for (const auto& [secondsAgo, text] : cases)
        EXPECT_EQ(relativeDateText(now.addSecs(-secondsAgo), now), text) << secondsAgo;
}

} // namespace
} // namespace quorvel
