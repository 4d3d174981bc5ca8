/*
 * Checks how UpdateManager turns the information property list and an updater's reports into the
 * state, texts and questions the app shows. In most tests the factory of ManagedFakeUpdater puts a
 * FakeUpdater behind the manager; the test then plays the updater by emitting its signals and
 * calling the delegate the factory was given. Answers to questions and timers are scripted as
 * well. Two tests go through real network code instead, against an address that refuses
 * connections, one of them in a separate program. The factory captures its ManagedFakeUpdater, so
 * that object is declared before the manager and outlives it.
 */
#include "services/updates/update_manager.h"

#include "fake_prompter.h"
#include "fake_timer_scheduler.h"
#include "fake_updater.h"
#include "hang_deadline.h"
#include "platform/clock.h"
#include "platform/main_bundle.h"
#include "platform/preferences_domain.h"
#include "platform/prompter_hook.h"
#include "services/updates/bundle_updater.h"
#include "services/updates/update_signature.h"
#include "test_home.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using testsupport::FakePrompter;
using testsupport::FakeTimerScheduler;
using testsupport::ManagedFakeUpdater;
using testsupport::writeInfo;

const QString feedKey = u"QuorvelUpdateFeedURL"_s;
const QString keyKey = u"QuorvelUpdatePublicKey"_s;
const QString versionKey = u"CFBundleShortVersionString"_s;
const QString goodFeed = u"https://updates.example.org/feed.json"_s;
// The connection test below decodes this text, so it must stay a well-formed update key.
const QString goodKey = u"x6O//W/SrX3meboXxUb7MnFkNlUuv3wHsmoVwCKoMlY="_s;

// With no profile running, the install question has no line about profiles that quit.
QStringList noProfiles() {
    return {};
}

// A configured manager over a fake updater, whose prompter gives the answers.
struct ConfiguredManager {
    // The manager is initialised last because it takes references to the other members, and the
    // factory holds the address of made. An object of this type must therefore stay where it was
    // built.
    explicit ConfiguredManager(QList<int> answers, std::function<void(const QUrl&)> openURL = {},
                               const QString& feed = goodFeed)
        : manager(writeInfo({{feedKey, feed}, {keyKey, goodKey}}), made.factory(), timers, prompter, noProfiles,
                  std::move(openURL)) {
        // Set once the manager exists, which is early enough because making it asks nothing.
        prompter.answers = std::move(answers);
    }

    FakeTimerScheduler timers;
    ManagedFakeUpdater made;
    FakePrompter prompter;
    // Declared last, so it is destroyed first, while the timers, the updater record and the
    // prompter it refers to still exist.
    UpdateManager manager;
};

TEST(UpdateManager, TheConfigurationIsCompleteOnlyWithARealFeedAndKey) {
    struct Case {
        const char* name;
        QVariantMap info;
        bool configured;
        // "?" stands for a version that is absent or not text. A missing version does not make the
        // configuration incomplete.
        QString version;
    };
    const std::vector<Case> cases{
        {"complete", {{feedKey, goodFeed}, {keyKey, goodKey}, {versionKey, u"1.2.0"_s}}, true, u"1.2.0"_s},
        {"empty feed", {{feedKey, u""_s}, {keyKey, goodKey}}, false, u"?"_s},
        {"feed of the placeholder domain",
         {{feedKey, u"https://updates.quorvel.invalid/feed.json"_s}, {keyKey, goodKey}},
         false,
         u"?"_s},
        {"no key", {{feedKey, goodFeed}, {versionKey, u"1.2.0"_s}}, false, u"1.2.0"_s},
        {"placeholder key", {{feedKey, goodFeed}, {keyKey, u"PLACEHOLDER"_s}}, false, u"?"_s},
        {"key that is not text", {{feedKey, goodFeed}, {keyKey, 42}}, false, u"?"_s},
        {"feed that is not text", {{feedKey, QVariantList{goodFeed}}, {keyKey, goodKey}}, false, u"?"_s},
        {"version that is not text", {{feedKey, goodFeed}, {keyKey, goodKey}, {versionKey, 3}}, true, u"?"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTimerScheduler timers;
        // The fake starts with all values set, so a false or an invalid date in the manager can
        // come only from the missing updater.
        ManagedFakeUpdater made({.can = true, .automatic = true, .last = QDateTime::currentDateTimeUtc()});
        FakePrompter prompter;
        UpdateManager manager(writeInfo(c.info), made.factory(), timers, prompter, noProfiles);
        EXPECT_EQ(manager.isConfigured(), c.configured);
        // An incomplete configuration must not even reach the factory.
        EXPECT_EQ(made.updater != nullptr, c.configured);
        EXPECT_EQ(manager.appVersion(), c.version);
        EXPECT_EQ(manager.canCheckForUpdates(), c.configured);
        EXPECT_EQ(manager.automaticallyChecksForUpdates(), c.configured);
        EXPECT_EQ(manager.lastUpdateCheckDate().isValid(), c.configured);
        // Without an updater the actions do nothing.
        manager.checkNow();
        // Automatic checks are asked for as false while the fake reports true, so the recorded
        // request below must come from this call.
        manager.setAutomaticChecks(false);
        if (made.updater) {
            EXPECT_EQ(made.updater->checks, 1);
            EXPECT_EQ(made.updater->automaticRequests, QList<bool>{false});
            EXPECT_EQ(made.publicKey, goodKey);
        }
    }

    // A file that does not exist counts as a list without entries: not configured, version "?",
    // and no exception.
    FakeTimerScheduler timers;
    ManagedFakeUpdater made;
    FakePrompter prompter;
    UpdateManager withoutFile(testsupport::home() + u"/none/Info.plist"_s, made.factory(), timers, prompter,
                              noProfiles);
    EXPECT_FALSE(withoutFile.isConfigured());
    EXPECT_EQ(withoutFile.appVersion(), u"?"_s);
}

TEST(UpdateManager, TheAppFindsTheInformationPropertyListTheBuildWrites) {
    // The test programs lie beside the app's executable, outside any bundle, as in a development build.
    const QString path = mainBundleInfoPath();
    const auto info = plist::readDictionary(path);
    ASSERT_TRUE(info.has_value()) << path.toStdString();
    EXPECT_EQ(info->value(u"CFBundleExecutable"_s).toString(), u"quorvel"_s);
    // Only the type is checked. Whether the feed and the key of this build are usable is left
    // open.
    EXPECT_TRUE(info->value(feedKey).typeId() == QMetaType::QString);
    EXPECT_TRUE(info->value(keyKey).typeId() == QMetaType::QString);
    EXPECT_NE(appVersionString(*info), u"?"_s);
}

TEST(UpdateManager, TheMirrorsFollowTheUpdaterOnly) {
    FakeTimerScheduler timers;
    ManagedFakeUpdater made;
    FakePrompter prompter;
    UpdateManager manager(writeInfo({{feedKey, goodFeed}, {keyKey, goodKey}}), made.factory(), timers, prompter,
                          noProfiles);
    ASSERT_NE(made.updater, nullptr);
    EXPECT_TRUE(manager.canCheckForUpdates());
    EXPECT_FALSE(manager.automaticallyChecksForUpdates());
    EXPECT_FALSE(manager.lastUpdateCheckDate().isValid());

    QSignalSpy canChanges(&manager, &UpdateManager::canCheckForUpdatesChanged);
    QSignalSpy automaticChanges(&manager, &UpdateManager::automaticallyChecksForUpdatesChanged);
    QSignalSpy dateChanges(&manager, &UpdateManager::lastUpdateCheckDateChanged);

    manager.setAutomaticChecks(true);
    EXPECT_EQ(made.updater->automaticRequests, QList<bool>{true});
    // The request went to the updater, but the manager shows what the updater reports and not what
    // was asked. Otherwise the setting would look changed even if the updater refused it.
    EXPECT_FALSE(manager.automaticallyChecksForUpdates()) << "the mirror moved before the updater reported";
    made.updater->reportAutomatic(true);
    EXPECT_TRUE(manager.automaticallyChecksForUpdates());
    EXPECT_EQ(automaticChanges.size(), 1);

    made.updater->reportCanCheck(false);
    EXPECT_FALSE(manager.canCheckForUpdates());
    const QDateTime checked = QDateTime::currentDateTimeUtc();
    // The fake sends no signal for its date. The manager reads the date again when the ability to
    // check changes, so it has to be set before the next report.
    made.updater->last = checked;
    made.updater->reportCanCheck(true);
    EXPECT_TRUE(manager.canCheckForUpdates());
    EXPECT_EQ(manager.lastUpdateCheckDate(), checked);
    // One change to false and one back to true. The date changed once, because at the first report
    // it was still unset.
    EXPECT_EQ(canChanges.size(), 2);
    EXPECT_EQ(dateChanges.size(), 1);

    // The end of a cycle refreshes the date whatever the result.
    made.updater->last = checked.addSecs(60);
    // The second way the date is renewed: the delegate call at the end of a cycle, with no signal
    // from the updater.
    made.delegate->refreshLastCheckDate();
    EXPECT_EQ(manager.lastUpdateCheckDate(), checked.addSecs(60));
}

TEST(UpdateManager, TheFeedAddressIsReadAfreshAndTheAnswersAreFixed) {
    FakeTimerScheduler timers;
    ManagedFakeUpdater made;
    const QString info = writeInfo({{feedKey, goodFeed}, {keyKey, goodKey}});
    FakePrompter prompter;
    UpdateManager manager(info, made.factory(), timers, prompter, noProfiles);
    ASSERT_NE(made.delegate, nullptr);
    EXPECT_EQ(made.delegate->configuredFeedURL(), goodFeed);
    // Writes to the same path the manager was given. The new address must come through without
    // making a new manager.
    writeInfo({{feedKey, u"https://mirror.example.org/feed.json"_s}, {keyKey, goodKey}});
    EXPECT_EQ(made.delegate->configuredFeedURL(), u"https://mirror.example.org/feed.json"_s);
    writeInfo({{feedKey, 7}, {keyKey, goodKey}});
    // A feed entry that is not text gives no address, not the last good one.
    EXPECT_EQ(made.delegate->configuredFeedURL(), std::nullopt);

    EXPECT_TRUE(manager.supportsGentleScheduledUpdateReminders());
}

TEST(UpdateManager, ACheckTheUserStartedEndsWithItsResultAndScheduledChecksStayQuiet) {
    FakeTimerScheduler timers;
    ManagedFakeUpdater made;
    FakePrompter prompter;
    UpdateManager manager(writeInfo({{feedKey, goodFeed}, {keyKey, goodKey}, {versionKey, u"1.4.0"_s}}), made.factory(),
                          timers, prompter, noProfiles);
    QSignalSpy changed(&manager, &UpdateManager::checkResultChanged);
    EXPECT_EQ(manager.checkResult(), QString());

    // A scheduled check that fails is not the user's business.
    emit made.updater->cycleFinished(u"The update feed could not be loaded: Connection refused"_s);
    // No checkNow() came before, so the error belongs to a scheduled check and is dropped without
    // a signal.
    EXPECT_EQ(manager.checkResult(), QString());
    EXPECT_TRUE(changed.isEmpty());

    struct Case {
        const char* what;
        QString error;
        QString shown;
    };
    // The cases share one manager, so from the second on there is a former result that checkNow()
    // has to clear.
    for (const Case& c : {
             Case{"feed refused", u"The update feed could not be loaded: Connection refused"_s,
                  u"The update feed could not be loaded: Connection refused"_s},
             Case{"nothing newer", QString(), u"Quorvel 1.4.0 is the latest version."_s},
             Case{"untrusted certificate", u"The update feed could not be loaded: SSL handshake failed"_s,
                  u"The update feed could not be loaded: SSL handshake failed"_s},
         }) {
        manager.checkNow();
        // The former result goes while the check runs.
        EXPECT_EQ(manager.checkResult(), QString()) << c.what;
        // The signal is delivered directly, so the result can be read in the next line without an
        // event loop. An empty error becomes the sentence that names the installed version.
        emit made.updater->cycleFinished(c.error);
        EXPECT_EQ(manager.checkResult(), c.shown) << c.what;
    }
}

TEST(UpdateManager, ACheckOfAFeedThatRefusesTheConnectionSaysSo) {
    FakeTimerScheduler timers;
    // Makes a real updater where the other tests use the fake, so the message comes from an actual
    // failed connection.
    const auto makeUpdater = [&timers](UpdaterDelegate& delegate, const UpdateConfiguration&) {
        return std::make_unique<BundleUpdater>(BundleUpdater::Setup{
            .delegate = delegate,
            .publicKey = *decodeUpdatePublicKey(goodKey),
            .currentVersion = u"1.0.0"_s,
            .bundlePath = testsupport::home() + u"/Quorvel.app"_s,
            .defaults = PreferencesDomain::standardUserDefaults(),
            .clock = Clock::system(),
            .timers = timers,
            .relaunch = [](const QString&) {},
        });
    };
    // Nothing listens on port 1.
    FakePrompter prompter;
    // An https address, since a plain http one would be refused before any connection is tried.
    UpdateManager manager(writeInfo({{feedKey, u"https://127.0.0.1:1/feed.json"_s}, {keyKey, goodKey}}), makeUpdater,
                          timers, prompter, noProfiles);
    ASSERT_TRUE(manager.canCheckForUpdates());
    manager.checkNow();
    // The refusal arrives through the event loop, which qWaitFor() runs while it waits for the
    // result to fill.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.checkResult().isEmpty(); }, testsupport::hangDeadlineMs));
    EXPECT_TRUE(manager.checkResult().startsWith(u"The update feed could not be loaded: "_s))
        << qPrintable(manager.checkResult());
    // A check that failed still counts as a check and sets the date.
    EXPECT_TRUE(manager.lastUpdateCheckDate().isValid());
}

TEST(UpdateManager, AKeyThatDoesNotDecodeIsExplained) {
    FakeTimerScheduler timers;
    UpdateManager manager(
        writeInfo({{feedKey, goodFeed}, {keyKey, u"bm90IGEga2V5"_s}}),
        [](UpdaterDelegate&, const UpdateConfiguration& configuration) -> std::unique_ptr<Updater> {
            // The factory receives the key as text and is the place where decoding fails. A null
            // updater is its way to say so.
            EXPECT_FALSE(decodeUpdatePublicKey(configuration.publicKey));
            return nullptr;
        },
        timers, PrompterHook::shared(), noProfiles);
    // The entries are there and are not the placeholder, so the app counts as configured. What is
    // missing is the updater, and unavailableReason() has to explain that.
    EXPECT_TRUE(manager.isConfigured());
    EXPECT_FALSE(manager.canCheckForUpdates());
    EXPECT_TRUE(manager.unavailableReason().contains(u"update key"_s)) << qPrintable(manager.unavailableReason());
    // The address to visit is built from the feed's: the scheme and host stay, and feed.json is
    // dropped.
    EXPECT_TRUE(manager.unavailableReason().endsWith(u"Download the latest version from https://updates.example.org/ "
                                                     u"instead."_s))
        << qPrintable(manager.unavailableReason());
}

// Where the app cannot replace itself, the user learns why and may open the page the new version lies on.
TEST(UpdateManager, AnUpdateThatCannotBeInstalledOffersItsDownloadPage) {
    // The answers are button indexes: 0 opens the page, 1 is Later.
    for (const int answer : {0, 1}) {
        QList<QUrl> opened;
        // The feed address here has a port and a folder. The page offered keeps the port 8443 and
        // drops /q/feed.json.
        ConfiguredManager configured(
            {answer}, [&opened](const QUrl& page) { opened.append(page); },
            u"https://updates.example.org:8443/q/feed.json"_s);
        const FakePrompter& prompter = configured.prompter;
        configured.made.delegate->cannotInstallUpdate(
            u"2.0.0"_s, u"Quorvel cannot update itself in /opt: the folder is not writable."_s);
        // Fatal, because the next line takes the first question and there must be one.
        ASSERT_EQ(prompter.asked.size(), 1);
        const AlertRequest& asked = prompter.asked.constFirst();
        EXPECT_EQ(asked.message, u"Quorvel 2.0.0 is available"_s);
        EXPECT_EQ(asked.informativeText,
                  u"Quorvel cannot update itself in /opt: the folder is not writable.\n\nDownload "
                  u"the new version from https://updates.example.org:8443/ and put it in place "
                  u"of this one."_s);
        EXPECT_EQ(asked.buttons, (QStringList{u"Open Download Page"_s, u"Later"_s}));
        // The page is opened only on button 0; Later leaves the list empty.
        EXPECT_EQ(opened, answer == 0 ? QList<QUrl>{QUrl(u"https://updates.example.org:8443/"_s)} : QList<QUrl>{})
            << "answer " << answer;
    }
}

// An install the user agreed to, from a check they did not start, shows how far it has got and how it ended.
TEST(UpdateManager, AnAgreedInstallReportsItsProgressAndItsEnd) {
    struct Case {
        const char* what;
        // The new build was put in place.
        bool inPlace;
        QString error;
        QString ended;
        bool failed;
    };
    // Serves as both the updater's error and the expected end, since this text has to be passed on
    // word for word, without "could not be installed" in front.
    const QString notReopened = u"Quorvel 2.0.0 is installed, but it cannot open again by itself (The relaunch "
                                u"helper is missing.). Quit Quorvel and open it again to use the new version."_s;
    // The signals come in the order a real install gives them: agreement, progress, start of the
    // install, bundle in place, relaunch arranged, end of the cycle. A case leaves out the steps
    // its failure prevents.
    for (const Case& c : {
             Case{"installed",
                  true,
                  {},
                  u"Quorvel 2.0.0 is installed. Quorvel quits and opens again in a moment."_s,
                  false},
             Case{
                 "refused", false, u"The update's signature is not valid. Nothing was installed."_s,
                 u"Quorvel 2.0.0 could not be installed. The update's signature is not valid. Nothing was installed."_s,
                 true},
             // In place, only the reopening failed: never told as an install that failed.
             Case{"installed, not reopened", true, notReopened, notReopened, false},
         }) {
        SCOPED_TRACE(c.what);
        ConfiguredManager configured({0});
        const UpdateManager& manager = configured.manager;
        const ManagedFakeUpdater& made = configured.made;
        QSignalSpy ended(&manager, &UpdateManager::installEnded);
        // checkNow() is not called. The user's agreement alone is what makes the manager report
        // this cycle as an install.
        ASSERT_TRUE(made.delegate->shouldInstallUpdate(u"2.0.0"_s));
        emit made.updater->installDownloadProgress(u"2.0.0"_s, 0, 46'000'000);
        // Sizes are in decimal units: 46'000'000 bytes give 46 MB, and 12'345'678 below give 12.3
        // MB. Zero is written as a word.
        EXPECT_EQ(manager.installStatus(), u"Downloading Quorvel 2.0.0… Zero KB of 46 MB"_s);
        emit made.updater->installDownloadProgress(u"2.0.0"_s, 12'345'678, 46'000'000);
        EXPECT_EQ(manager.installStatus(), u"Downloading Quorvel 2.0.0… 12.3 MB of 46 MB"_s);
        emit made.updater->installStarted(u"2.0.0"_s);
        EXPECT_EQ(manager.installStatus(), u"Installing Quorvel 2.0.0…"_s);
        // Has to come before the end of the cycle. It is how the manager knows that a later error
        // concerns the reopening and not the install.
        if (c.inPlace)
            emit made.updater->installed(u"2.0.0"_s);
        // An updater whose relaunch failed does not announce one, so the case with the notReopened
        // text skips this call.
        if (c.error.isEmpty())
            made.delegate->prepareForRelaunch();
        emit made.updater->cycleFinished(c.error);
        // The status covers a running install only and is emptied when the cycle ends; the outcome
        // goes out through installEnded.
        EXPECT_EQ(manager.installStatus(), QString());
        ASSERT_EQ(ended.size(), 1);
        // The signal carries the text and whether the install failed. In the third case the flag
        // is false although the cycle ended with an error.
        EXPECT_EQ(ended.first(), (QList<QVariant>{c.ended, c.failed}));
        // A later cycle of nothing is not reported as an install.
        emit made.updater->cycleFinished({});
        // The agreement holds for one cycle. If it were kept, this empty cycle would be reported
        // as a second finished install.
        EXPECT_EQ(ended.size(), 1);
    }
}

// The app's own manager ends its updater's network objects with the application: ended after it, they complain that
// no TLS backend is left.
TEST(UpdateManager, TheAppsManagerEndsItsNetworkObjectsBeforeTheApplication) {
    // This list is the probe's whole configuration: complete enough for a real updater, with an
    // address that refuses the connection so that the check ends soon.
    writeInfo({{feedKey, u"https://127.0.0.1:1/feed.json"_s}, {keyKey, goodKey}, {versionKey, u"1.0.0"_s}});
    const QString probe = testsupport::home() + u"/Quorvel.app/Contents/MacOS/update-exit-probe"_s;
    // QFile::copy() does not create folders, so this one has to exist first.
    testsupport::makeFolder(testsupport::home() + u"/Quorvel.app/Contents/MacOS"_s);
    // The probe must run from inside the bundle, because the shared manager looks for the property
    // list of the bundle its program lies in.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEL_UPDATE_EXIT_PROBE), probe));
    QProcess run;
    run.start(probe, {});
    ASSERT_TRUE(run.waitForFinished(60000));
    // Exit code 0 means that the result arrived and the probe left its event loop by quit(). The
    // way it ends is what this test is about.
    EXPECT_EQ(run.exitCode(), 0);
    // The check ran, over https.
    EXPECT_TRUE(run.readAllStandardOutput().startsWith("The update feed could not be loaded: "));
    // Complaints made during the shutdown go to standard error, after the result was printed, so
    // the exit code alone would not show them.
    const QByteArray errors = run.readAllStandardError();
    EXPECT_FALSE(errors.contains("TLS")) << errors.toStdString();
}

// The updater's network objects must not outlive the application object.
TEST(UpdateManager, EndingTheUpdaterLeavesNothingToCheckWith) {
    ConfiguredManager configured({});
    UpdateManager& manager = configured.manager;
    // A QPointer becomes null when its object is destroyed, so this proves the updater is gone and
    // not just forgotten. The plain pointer in made dangles from then on and must not be used.
    const QPointer<Updater> updater(configured.made.updater);
    manager.endUpdater();
    EXPECT_TRUE(updater.isNull());
    EXPECT_FALSE(manager.canCheckForUpdates());
    // Must do nothing without an updater; the test passes if this call returns.
    manager.checkNow();
}

TEST(UpdateManager, ARelaunchIsAnnouncedAndQuitsFourSecondsLater) {
    FakeTimerScheduler timers;
    ManagedFakeUpdater made;
    FakePrompter prompter;
    UpdateManager manager(writeInfo({{feedKey, goodFeed}, {keyKey, goodKey}}), made.factory(), timers, prompter,
                          noProfiles);
    QSignalSpy pending(&manager, &UpdateManager::relaunchPending);
    QSignalSpy due(&manager, &UpdateManager::relaunchDue);

    // The announcement goes out at once, and relaunchDue waits for the timer, which leaves time to
    // show a message before the app quits.
    made.delegate->prepareForRelaunch();
    EXPECT_EQ(pending.size(), 1);
    EXPECT_EQ(due.size(), 0);
    // The whole list is compared, so no other timer may have been started either.
    EXPECT_EQ(timers.intervals(), QList<double>{4.0});
    ASSERT_TRUE(timers.fireLatest());
    EXPECT_EQ(due.size(), 1);
}

// A found update waits for the user's word; the question names the version and the profiles that quit with the app.
TEST(UpdateManager, AFoundUpdateIsInstalledOnlyWhenTheUserAgrees) {
    struct Case {
        const char* what;
        // 0 presses Install and Relaunch, 1 presses Later. An empty list stands for a question
        // closed without an answer, which must count as Later.
        QList<int> answers;
        QStringList quitting;
        bool install;
        QString profilesLine;
    };
    const QString later = u"Quorvel 2.0.0 is available. Check Now offers it again."_s;
    for (const Case& c : {
             Case{"install, nothing runs", {0}, {}, true, {}},
             Case{"install, two profiles quit",
                  {0},
                  {u"Work"_s, u"Home"_s},
                  true,
                  u"These running profiles quit with it: Work, Home."_s},
             Case{"later", {1}, {u"Work"_s}, false, u"These running profiles quit with it: Work."_s},
             Case{"closed", {}, {}, false, {}},
         }) {
        SCOPED_TRACE(c.what);
        FakeTimerScheduler timers;
        ManagedFakeUpdater made;
        FakePrompter prompter;
        prompter.answers = c.answers;
        // The last argument supplies the running profiles, here the case's own list. The names
        // appear joined by commas at the end of the question.
        UpdateManager manager(writeInfo({{feedKey, goodFeed}, {keyKey, goodKey}, {versionKey, u"1.4.0"_s}}),
                              made.factory(), timers, prompter, [&c] { return c.quitting; });
        manager.checkNow();
        // The question is asked inside this call, so the updater gets its answer as the return
        // value and downloads nothing before it.
        EXPECT_EQ(made.delegate->shouldInstallUpdate(u"2.0.0"_s), c.install);
        ASSERT_EQ(prompter.asked.size(), 1);
        const AlertRequest& asked = prompter.asked.constFirst();
        EXPECT_EQ(asked.message, u"Quorvel 2.0.0 is available"_s);
        EXPECT_TRUE(asked.informativeText.contains(u"You have version 1.4.0."_s)) << qPrintable(asked.informativeText);
        // Without running profiles the line has to be absent altogether, not present with an empty
        // list.
        EXPECT_EQ(asked.informativeText.contains(u"quit with it"_s), !c.profilesLine.isEmpty());
        if (!c.profilesLine.isEmpty()) {
            EXPECT_TRUE(asked.informativeText.endsWith(c.profilesLine)) << qPrintable(asked.informativeText);
        }
        EXPECT_EQ(asked.buttons, (QStringList{u"Install and Relaunch"_s, u"Later"_s}));
        EXPECT_EQ(asked.defaultButton, 0);
        // Closing the question takes the cancel button, so it must be Later: an install needs a
        // clear yes.
        EXPECT_EQ(asked.cancelButton, 1);
        // Put off, the check the user started says what it found rather than that nothing is newer; installed, the
        // app relaunches.
        if (c.install)
            made.delegate->prepareForRelaunch();
        // The cycle ends without an error in both situations. Had the manager not kept the version
        // that was put off, it would now say that 1.4.0 is the latest.
        emit made.updater->cycleFinished({});
        EXPECT_EQ(manager.checkResult(), c.install ? QString() : later);
    }

    // An install the user agreed to from a scheduled check reports how it failed, as one they started would.
    ConfiguredManager agreed({0});
    // No checkNow() here either. The agreement turns a scheduled check, whose errors are otherwise
    // dropped, into one whose failure is shown.
    EXPECT_TRUE(agreed.made.delegate->shouldInstallUpdate(u"2.0.0"_s));
    emit agreed.made.updater->cycleFinished(u"The update download was incomplete."_s);
    EXPECT_EQ(agreed.manager.checkResult(), u"The update download was incomplete."_s);
}

} // namespace
} // namespace quorvel
