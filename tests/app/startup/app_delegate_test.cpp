#include "app/startup/app_delegate.h"

#include "app/startup/update_relaunch.h"
#include "services/single_instance/single_instance.h"
#include "services/updates/update_manager.h"

#include "fake_prompter.h"
#include "fake_timer_scheduler.h"
#include "hang_deadline.h"
#include "updates/fake_updater.h"

#include <QDialog>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// A delegate whose every call lands in one list, so the order across steps, links and quitting shows.
struct RecordedDelegate {
    explicit RecordedDelegate(bool quitProfilesWithApp = false)
        : delegate(AppDelegateServices{
              .startup =
                  {
                      .securePrivateFolders = [this] { calls.append(QStringLiteral("private folders")); },
                      .recoverDataOperations =
                          [this](std::function<void(const QString&)> done) {
                              calls.append(QStringLiteral("recovery"));
                              if (holdRecovery)
                                  recoveryDone = std::move(done);
                              else
                                  done(recovered);
                          },
                      .applyActivationPolicy = [this] { calls.append(QStringLiteral("activation policy")); },
                      .repairLaunchers = [this] { calls.append(QStringLiteral("launchers")); },
                      .startEngine = [this] { calls.append(QStringLiteral("engine start")); },
                      .startSync = [this] { calls.append(QStringLiteral("sync start")); },
                      .applyHotKeys = [this] { calls.append(QStringLiteral("hot keys")); },
                      .createUpdateManager = [this] { calls.append(QStringLiteral("update manager")); },
                      .syncShellWrappers = [this] { calls.append(QStringLiteral("shell wrappers")); },
                  },
              .desktopEntries =
                  {
                      .claimAppLinks = [this] { calls.append(QStringLiteral("app links")); },
                      .renewLoginItem = [this] { calls.append(QStringLiteral("login item")); },
                  },
              .handleURL = [this](const QString& url) { calls.append(QStringLiteral("url ") + url); },
              .reopen = [this] { calls.append(QStringLiteral("reopen")); },
              .quitProfilesWithApp = [quitProfilesWithApp] { return quitProfilesWithApp; },
              .quitAllProfiles = [this] { calls.append(QStringLiteral("quit all")); },
              .copyRunning = [this] { return copying; },
              .stopTakingHandOvers =
                  [this] {
                      calls.append(QStringLiteral("stop hand-overs"));
                      if (stopTakingHandOvers)
                          stopTakingHandOvers();
                  },
              .announce = [this](const QString& message) { calls.append(QStringLiteral("announce ") + message); },
              .terminate = [this] { calls.append(QStringLiteral("terminate")); },
          }) {}

    // Lets the queued tasks run, and those they queue.
    void settle() {
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

    QStringList calls;
    bool copying = false;
    // What the app's single instance does when the delegate stops the hand-overs.
    std::function<void()> stopTakingHandOvers;
    // What the recovery of cut-off data operations says.
    QString recovered;
    // Whether the recovery runs on until the test ends it through recoveryDone.
    bool holdRecovery = false;
    std::function<void(const QString&)> recoveryDone;
    AppDelegate delegate;
};

const QStringList startupOrder{
    QStringLiteral("private folders"), QStringLiteral("recovery"),       QStringLiteral("activation policy"),
    QStringLiteral("launchers"),       QStringLiteral("engine start"),   QStringLiteral("sync start"),
    QStringLiteral("hot keys"),        QStringLiteral("update manager"), QStringLiteral("shell wrappers"),
};
// Once everything the loop held when the start-up task ran has had its turn.
const QStringList desktopEntries{QStringLiteral("app links"), QStringLiteral("login item")};

TEST(AppDelegate, StartupRunsEveryStepInOrderOnceTheLoopRunsThenTheLinksGivenAtStartInTheirOrder) {
    RecordedDelegate d;
    QObject::connect(&d.delegate, &AppDelegate::readyForHandOvers,
                     [&d] { d.calls.append(QStringLiteral("ready for hand-overs")); });
    d.delegate.applicationDidFinishLaunching();
    d.delegate.openURLs({QStringLiteral("quorvel://open?profile=b"), QStringLiteral("claude://login?x=1"),
                         QStringLiteral("quorvel://open?profile=a")});
    // Both only queue their task: nothing has run when they return.
    EXPECT_TRUE(d.calls.isEmpty());

    d.settle();
    const QStringList links{QStringLiteral("url quorvel://open?profile=b"), QStringLiteral("url claude://login?x=1"),
                            QStringLiteral("url quorvel://open?profile=a")};
    // Ready once the steps on the main thread have run, before the links queued behind the task.
    EXPECT_EQ(d.calls, startupOrder + QStringList{QStringLiteral("ready for hand-overs")} + links + desktopEntries);
}

// Operations cut off in an earlier run are undone before the engine can open their profiles, and what was undone is
// said after every other step, so that no notice of theirs takes its place.
TEST(AppDelegate, WhatTheRecoveryUndidIsAnnouncedOnceTheStartupHasRun) {
    RecordedDelegate d;
    d.recovered = QStringLiteral("Copying “Claude” did not finish, so nothing of it was kept.");
    d.delegate.applicationDidFinishLaunching();
    d.settle();
    EXPECT_EQ(d.calls, startupOrder + QStringList{QStringLiteral("announce ") + d.recovered} + desktopEntries);
}

TEST(AppDelegate, LinksOfLaterStartsAreHandedOverInOrderWithoutWaitingForStartup) {
    RecordedDelegate d;
    // Links that arrive before the start-up task was queued do not wait for it.
    d.delegate.openURLs({QStringLiteral("quorvel://open?profile=x")});
    d.delegate.applicationDidFinishLaunching();
    d.delegate.openURLs({QStringLiteral("quorvel://quit?profile=x"), QStringLiteral("quorvel://open?profile=y")});
    d.settle();
    const QStringList before{QStringLiteral("url quorvel://open?profile=x")};
    const QStringList after{QStringLiteral("url quorvel://quit?profile=x"),
                            QStringLiteral("url quorvel://open?profile=y")};
    EXPECT_EQ(d.calls, before + startupOrder + after + desktopEntries);
}

// While the recovery runs in the background the loop goes on, but a link may open a profile whose data is being
// put back, and the main window would show it as it was: the links and the starts without any that come meanwhile
// are kept, in their order, until the engine has started after it.
TEST(AppDelegate, StartsThatComeWhileTheRecoveryRunsWaitForItInTheirOrder) {
    RecordedDelegate d;
    d.holdRecovery = true;
    d.delegate.applicationDidFinishLaunching();
    d.settle();
    d.delegate.handOver({});
    d.delegate.handOver({QStringLiteral("quorvel://open?profile=x")});
    d.delegate.openURLs({QStringLiteral("quorvel://open?profile=y")});
    d.settle();
    EXPECT_EQ(d.calls, startupOrder.mid(0, 2));
    ASSERT_TRUE(d.recoveryDone);

    d.recoveryDone(QString());
    d.settle();
    const QStringList kept{QStringLiteral("reopen"), QStringLiteral("url quorvel://open?profile=x"),
                           QStringLiteral("url quorvel://open?profile=y")};
    EXPECT_EQ(d.calls, startupOrder + kept + desktopEntries);
}

TEST(AppDelegate, ALaterStartWithoutLinksShowsTheMainWindowAndOneWithLinksHandsThemOver) {
    RecordedDelegate d;
    d.delegate.handOver({});
    d.delegate.handOver({QStringLiteral("quorvel://open?profile=x")});
    d.settle();
    EXPECT_EQ(d.calls, (QStringList{QStringLiteral("reopen"), QStringLiteral("url quorvel://open?profile=x")}));
}

TEST(AppDelegate, AQuitDuringACopyOfProfileDataWaitsForItAndSaysSo) {
    RecordedDelegate idle;
    idle.delegate.requestQuit();
    EXPECT_EQ(idle.calls, QStringList{QStringLiteral("terminate")});

    RecordedDelegate d;
    d.copying = true;
    d.delegate.requestQuit();
    // A second request while waiting, say SIGTERM or a second Quit after the notice gave way to another, says again
    // why the app is still there, and starts no second wait.
    d.delegate.requestQuit();
    ASSERT_EQ(d.calls.size(), 3);
    EXPECT_EQ(d.calls[1], QStringLiteral("stop hand-overs"));
    for (const QString& call : {d.calls[0], d.calls[2]})
        EXPECT_TRUE(call.startsWith(QStringLiteral("announce Quorvel will quit as soon as the copy has finished")))
            << call.toStdString();
    // Still waiting a while later.
    QTest::qWait(3 * AppDelegate::copyCheckMs);
    EXPECT_FALSE(d.calls.contains(QStringLiteral("terminate")));

    d.copying = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.calls.contains(QStringLiteral("terminate")); },
                                quorvel::testsupport::hangDeadlineMs));
    EXPECT_EQ(d.calls.count(QStringLiteral("terminate")), 1);
}

// A start made while a quit waits for a copy neither hands its link to the app that is about to end nor runs beside
// it: it says that it waits, and once the app has ended it holds the lock and becomes the app.
TEST(AppDelegate, AStartWhileAQuitWaitsForACopyWaitsForTheEndAndBecomesTheApp) {
    const QTemporaryDir folder(QStringLiteral("/tmp/quorvel-quit-XXXXXX"));
    const QString socket = folder.path() + QStringLiteral("/s");
    const QString lock = folder.path() + QStringLiteral("/s.lock");
    auto running = std::make_unique<SingleInstance>(socket, lock);
    ASSERT_TRUE(running->claim());
    running->startTakingHandOvers();
    QSignalSpy received(running.get(), &SingleInstance::argumentsReceived);
    RecordedDelegate d;
    d.copying = true;
    d.stopTakingHandOvers = [&running] { running->stopTakingHandOvers(); };
    d.delegate.requestQuit();

    SingleInstance later(socket, lock);
    QSignalSpy waiting(&later, &SingleInstance::waitingForRunningInstance);
    QSignalSpy ended(&later, &SingleInstance::handOverEnded);
    later.handOver({QStringLiteral("quorvel://open?profile=x")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.size() == 1; }, 60000));
    EXPECT_TRUE(ended.isEmpty());

    d.copying = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.calls.contains(QStringLiteral("terminate")); }, 60000));
    EXPECT_TRUE(ended.isEmpty());
    // The process ends, and its lock with it.
    running.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 1; }, 60000));
    EXPECT_EQ(ended[0][0].value<SingleInstance::HandOverEnd>(), SingleInstance::HandOverEnd::tookOver);
    EXPECT_TRUE(received.isEmpty());
    EXPECT_EQ(waiting.size(), 1);
}

TEST(AppDelegate, QuittingAsksTheProfilesToQuitOnlyWhenTheSwitchIsOn) {
    for (const bool on : {false, true}) {
        RecordedDelegate d(on);
        d.delegate.applicationWillTerminate();
        // At once: the app exits right after.
        EXPECT_EQ(d.calls, on ? QStringList{QStringLiteral("quit all")} : QStringList{}) << "switch " << on;
    }
}

// The relaunch after an update takes the same way out as any quit: a replace of profile data that is still copying
// must be able to roll back before the app ends.
TEST(AppDelegate, TheQuitForAnUpdatesRelaunchEndsOpenSheetsAndWaitsForARunningCopy) {
    RecordedDelegate d;
    d.copying = true;
    testsupport::FakeTimerScheduler timers;
    testsupport::ManagedFakeUpdater made;
    testsupport::FakePrompter prompter;
    UpdateManager updates(testsupport::writeInfo({{QStringLiteral("QuorvelUpdateFeedURL"),
                                                   QStringLiteral("https://updates.example.org/f")},
                                                  {QStringLiteral("QuorvelUpdatePublicKey"),
                                                   QStringLiteral("x6O//W/SrX3meboXxUb7MnFkNlUuv3wHsmoVwCKoMlY=")}}),
                          made.factory(), timers, prompter, [] { return QStringList(); });
    ASSERT_NE(made.delegate, nullptr);
    connectUpdateRelaunch(updates, d.delegate);
    QWidget window;
    window.show();
    QDialog sheet(&window);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();

    made.delegate->prepareForRelaunch();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(d.calls.isEmpty());
    ASSERT_TRUE(timers.fireLatest());
    ASSERT_EQ(d.calls.size(), 2);
    EXPECT_TRUE(d.calls.first().startsWith(QStringLiteral("announce Quorvel will quit as soon as the copy")));
    EXPECT_EQ(d.calls[1], QStringLiteral("stop hand-overs"));

    d.copying = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.calls.contains(QStringLiteral("terminate")); },
                                quorvel::testsupport::hangDeadlineMs));
}

} // namespace
