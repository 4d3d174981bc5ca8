/*
 * Runs the app's start-up against a real cut-off import on disk, with the recovery working in the
 * background. A gate stops the removal of the unfinished copy, so the test can look at the app
 * halfway through. Delegate steps append to one list of calls, which shows both what has run and
 * what is still held back. The order matters: the hook is set before launch, the hand-over happens
 * while the gate is shut, and the final list is read only after its last entry has appeared.
 */
#include "app/startup/app_delegate.h"
#include "platform/file_ops.h"
#include "platform/item_identity.h"
#include "profiles/data/background_recovery.h"
#include "profiles/data/operation_record.h"
#include "profiles/data/operation_recovery.h"

#include "data_fixture.h"
#include "hand_over_probe.h"
#include "test_home.h"
#include "work_gate.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;

namespace {

class BackgroundRecoveryTest : public testsupport::DataFixture {
protected:
    QString operations = dataFolder + u"/Operations"_s;

    // An import whose app was ended in the middle of its copy: its folder, noted in its record, holds part of it.
    QString leaveCutOffImport() {
        // The folder has to exist before the record is written, because the record stores its
        // identity along with its path.
        const QString folder = testsupport::makeFolder(profilesRoot + u"/claude"_s);
        for (int file = 0; file < 20; ++file)
            testsupport::writeFile(folder + u"/desktop/file %1"_s.arg(file), "copied");
        testsupport::writeFile(operations + u"/cut-off.json"_s,
                               operationRecordToJson({.kind = OperationRecord::Kind::importCopy,
                                                      .profile = QUuid::createUuid(),
                                                      .profileName = u"Claude"_s,
                                                      .sourceName = u"Claude"_s,
                                                      .folders = {{folder, itemIdentity(folder)}}}));
        return folder;
    }
};

// The start-up as the app wires it: while the unfinished copy of a cut-off import is removed, held here, the app
// answers a later start's hand-over and keeps its link; the link reaches the engine only once the removal is over
// and the engine has started, and what was undone is then said.
TEST_F(BackgroundRecoveryTest, AStartHandedOverDuringTheRemovalIsAnsweredAndItsLinkKeptForAfterIt) {
    const QString folder = leaveCutOffImport();
    testsupport::WorkGate gate;
    // The hook keeps a reference to the gate, so it is cleared again before the test's locals go
    // away.
    detail::setUnfinishedCopyRemovalHook([&] { gate.pass(); });
    QStringList calls;
    auto step = [&calls](const char* name) { return [&calls, name] { calls.append(QString::fromLatin1(name)); }; };
    AppDelegate delegate({
        .startup =
            {
                .securePrivateFolders = step("private folders"),
                .recoverDataOperations =
                    [this, &delegate](std::function<void(const QString&)> done) {
                        // The delegate is captured while it is still being constructed, which
                        // works because this step runs only after applicationDidFinishLaunching.
                        recoverDataOperationsInBackground(store, operations, &delegate, std::move(done));
                    },
                .applyActivationPolicy = step("activation policy"),
                .repairLaunchers = step("launchers"),
                .startEngine = step("engine start"),
                .startSync = step("sync start"),
                .applyHotKeys = step("hot keys"),
                .createUpdateManager = step("update manager"),
                .syncShellWrappers = step("shell wrappers"),
            },
        .desktopEntries = {.claimAppLinks = step("app links"), .renewLoginItem = step("login item")},
        .handleURL = [&calls](const QString& url) { calls.append(u"url "_s + url); },
        .reopen = step("reopen"),
        .quitProfilesWithApp = [] { return false; },
        .quitAllProfiles = step("quit all"),
        .copyRunning = [] { return false; },
        .stopTakingHandOvers = step("stop hand-overs"),
        .announce = [&calls](const QString& message) { calls.append(u"announce "_s + message); },
        .terminate = step("terminate"),
    });
    testsupport::HandOverProbe probe;
    QObject::connect(&probe.running(), &SingleInstance::argumentsReceived, &delegate, &AppDelegate::handOver);

    delegate.applicationDidFinishLaunching();
    // One arrival means the removal has begun and is now stopped at the gate, so what follows
    // really happens during the recovery.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.arrivals() == 1; }, 60000));
    const QString link = u"quorvel://open?profile=claude"_s;
    EXPECT_TRUE(probe.handOver(link));
    EXPECT_EQ(probe.received(), QStringList{link});
    // Neither the link nor any step after the recovery has run, since done has not been called
    // yet.
    EXPECT_EQ(calls, QStringList{u"private folders"_s});
    EXPECT_TRUE(files::exists(folder));

    gate.open();
    // The login item is the last entry expected, so once it is there the whole list can be
    // compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.contains(u"login item"_s); }, 60000));
    detail::setUnfinishedCopyRemovalHook({});
    EXPECT_FALSE(gate.waitedOut());
    EXPECT_FALSE(files::exists(folder));
    // The record goes together with the folder, leaving nothing for a later start to undo.
    EXPECT_TRUE(testsupport::entriesOf(operations).isEmpty());
    const QStringList after{
        u"activation policy"_s, u"launchers"_s,
        u"engine start"_s,      u"sync start"_s,
        u"hot keys"_s,          u"update manager"_s,
        u"shell wrappers"_s,    u"announce Copying “Claude” did not finish, so nothing of it was kept."_s,
        u"url "_s + link,       u"app links"_s,
        u"login item"_s};
    EXPECT_EQ(calls, QStringList{u"private folders"_s} + after);
}

} // namespace
