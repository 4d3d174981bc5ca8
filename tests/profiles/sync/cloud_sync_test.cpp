#include "platform/png_data.h"
#include "platform/preferences_domain.h"
#include "profiles/sync/cloud_sync.h"

#include "fake_clock.h"
#include "fake_key_value_store.h"
#include "hang_deadline.h"
#include "sync_machine.h"
#include "test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testsupport::FakeClock;
using testsupport::FakeKeyValueStore;
using testsupport::home;
using testsupport::SyncMachine;

namespace {

constexpr auto pushDelay = 40ms;
// Long enough for a push that is going to happen to have happened several times over.
constexpr int quietMs = 400;

const QString synced = u"Synced with iCloud"_s;
const QString signInText =
    u"Set up a file-sync tool that keeps ~/Library/Mobile Documents/Quorvel the same on your machines to sync"_s;

SyncProfile remoteProfile(const QString& name) {
    return SyncProfile{QUuid::createUuid(),
                       name,
                       ProfileColor::blue,
                       u"star"_s,
                       true,
                       u"from elsewhere"_s,
                       {EnvVar{QUuid::createUuid(), u"TOKEN"_s, u"x"_s}},
                       700000000.25,
                       std::nullopt,
                       DockIconStyle::badge};
}

// A square PNG of noise, which does not compress: at edge pixels it needs about 4 * edge * edge bytes.
QByteArray noisePNG(int edge) {
    QImage image(edge, edge, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < edge; ++y)
        for (int x = 0; x < edge; ++x)
            image.setPixel(x, y, random.generate());
    return pngData(image, edge).value();
}

QByteArray plainPNG(QColor color) {
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(color);
    return pngData(image, 64).value();
}

class CloudSyncTest : public ::testing::Test {
protected:
    FakeClock clock{QDateTime::fromSecsSinceEpoch(1'765'000'000, Qt::UTC)};
    FakeKeyValueStore kv;

    double now() const { return double(clock.now().toMSecsSinceEpoch()) / 1000.0; }
    void advance(int ms) { clock.set(clock.now().addMSecs(ms)); }
    int pushes() const { return int(kv.writes.count(u"doc"_s)); }
    SyncDocument pushedDocument() const { return decodeSyncDocument(kv.data(u"doc"_s).value()); }
    void putDocument(const SyncDocument& document) { putDocument(kv, document); }
    static void putDocument(FakeKeyValueStore& store, const SyncDocument& document) {
        store.values.insert(u"doc"_s, encodeSyncDocument(document).value());
    }
    static QStringList names(const SyncDocument& document) {
        QStringList result;
        for (const SyncProfile& profile : document.profiles)
            result.append(profile.name);
        return result;
    }
};

// The document holds a profile only the other machine has and, for a machine with a profile of its own, that
// profile as the other machine last renamed it. Both lists are always joined; the newer side gives the values and the
// switches, and whatever the document lacks goes up. A machine's first sync puts its own profiles behind the others'.
TEST_F(CloudSyncTest, PullJoinsBothListsAndTheNewerSideGivesTheValues) {
    const double base = 1'764'000'000.5;
    const QString mine = u"Local"_s, renamed = u"Local, renamed there"_s, theirs = u"Remote"_s;
    const struct {
        const char* name;
        bool localProfile;
        bool syncedBefore;
        double local;
        double remote;
        bool preferLocal;
        QStringList names;
        bool remoteValues; // the document's names and switches won
        bool pushed;
    } rows[]{
        {"empty, never synced, older remote", false, false, base + 10, base, false, {theirs}, true, false},
        {"empty, never synced, older remote, Sync Now", false, false, base + 10, base, true, {theirs}, true, false},
        {"empty, never synced, equal stamps", false, false, base, base, false, {theirs}, true, false},
        {"never synced, newer remote", true, false, base, base + 10, false, {theirs, renamed}, true, false},
        {"never synced, newer remote, Sync Now", true, false, base, base + 10, true, {theirs, mine}, false, true},
        {"never synced, older remote", true, false, base + 10, base, false, {theirs, mine}, false, true},
        {"synced, newer remote", true, true, base, base + 10, false, {theirs, renamed}, true, false},
        {"synced, newer remote, Sync Now", true, true, base, base + 10, true, {mine, theirs}, false, true},
        {"synced, empty, newer remote", false, true, base, base + 10, false, {theirs}, true, false},
        {"equal stamps", true, true, base, base, false, {mine, theirs}, false, false},
        {"equal stamps, Sync Now", true, true, base, base, true, {mine, theirs}, false, true},
        {"older remote, local stamp ahead of the clock",
         true,
         true,
         base + 2'000'000.25,
         base,
         false,
         {mine, theirs},
         false,
         true},
        {"older remote, Sync Now", true, true, base + 10, base, true, {mine, theirs}, false, true},
        {"stamps not comparable", true, true, std::nan(""), base, false, {mine, theirs}, false, true},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeKeyValueStore store;
        SyncMachine machine(home() + u"/row"_s + QString::number(++n), store, clock);
        SyncDocument remote{row.remote, {remoteProfile(theirs)}, SyncSettings{true, true, true, true, true}};
        if (row.localProfile) {
            SyncProfile there = syncProfile(machine.addProfile(mine));
            there.name = renamed;
            remote.profiles.append(there);
        }
        machine.defaults.setValue(u"cloudLocalStamp"_s, row.local);
        machine.defaults.setBool(u"cloudSyncedBefore"_s, row.syncedBefore);
        store.values.insert(u"doc"_s, encodeSyncDocument(remote).value());

        machine.sync.pull(row.preferLocal);

        EXPECT_EQ(machine.names(), row.names);
        EXPECT_EQ(machine.sync.status(), synced);
        EXPECT_EQ(machine.sync.lastSync(), clock.now());
        EXPECT_TRUE(machine.syncedBefore());
        EXPECT_EQ(machine.settings.quitProfilesWithApp(), row.remoteValues);
        EXPECT_EQ(machine.wrapperRewrites.size(), 1);
        const SyncDocument up = decodeSyncDocument(store.data(u"doc"_s).value());
        EXPECT_EQ(int(store.writes.count(u"doc"_s)), row.pushed ? 1 : 0);
        if (row.pushed) {
            EXPECT_EQ(names(up), row.names);
            EXPECT_EQ(up.updatedAt, std::isnan(row.local) ? now() : std::max(row.local, now()));
            EXPECT_EQ(machine.localStamp(), up.updatedAt);
            EXPECT_FALSE(up.settings.quitProfilesWithApp);
        } else {
            EXPECT_EQ(machine.localStamp(), row.remoteValues ? row.remote : row.local);
        }
    }
}

// A profile leaves this machine only when a document names it as removed: a newer document that merely lacks it (from
// a machine that never had it, or whose sync folder was emptied) keeps it and gets it. A removal made here, with sync
// on or off, never lets a document bring the profile back, and goes up with the next document.
TEST_F(CloudSyncTest, OnlyARemovalTakesAProfileOffAndNothingBringsItBack) {
    SyncMachine m(home(), kv, clock);
    const Profile kept = m.addProfile(u"Kept"_s);
    const Profile shared = m.addProfile(u"Shared"_s);
    m.sync.pull(false);
    ASSERT_EQ(names(pushedDocument()), (QStringList{u"Kept"_s, u"Shared"_s}));

    advance(1000);
    const SyncProfile elsewhere = remoteProfile(u"Elsewhere"_s);
    putDocument(SyncDocument{now(), {elsewhere}, {}});
    m.sync.pull(false);
    ASSERT_EQ(m.names(), (QStringList{u"Elsewhere"_s, u"Kept"_s, u"Shared"_s}));
    ASSERT_EQ(names(pushedDocument()), m.names());

    advance(1000);
    SyncDocument removal = pushedDocument();
    removal.updatedAt = now();
    removal.profiles.removeAt(2);
    removal.removedProfiles.insert(shared.id, now() - 0.5);
    putDocument(removal);
    kv.writes.clear();
    m.sync.pull(false);
    EXPECT_EQ(m.names(), (QStringList{u"Elsewhere"_s, u"Kept"_s}));
    EXPECT_EQ(m.store.removedProfiles(), removal.removedProfiles);
    EXPECT_TRUE(files::isFolder(shared.desktopDir)) << "its folders stay on disk";
    EXPECT_EQ(pushes(), 0) << "the document lacks nothing of this machine";

    // A machine that never saw the removal lists the profile again: it stays removed, and the removal goes back up.
    advance(1000);
    putDocument(SyncDocument{now(), {syncProfile(kept), syncProfile(shared), elsewhere}, {}});
    m.sync.pull(false);
    EXPECT_EQ(m.names(), (QStringList{u"Kept"_s, u"Elsewhere"_s}));
    EXPECT_EQ(pushedDocument().removedProfiles, removal.removedProfiles);
    EXPECT_EQ(names(pushedDocument()), m.names());

    // Removed while sync is off, then sync is turned on over a newer document that still has it.
    m.sync.setEnabled(false);
    advance(1000);
    m.store.remove(kept.id);
    advance(1000);
    putDocument(SyncDocument{now(), {syncProfile(kept), elsewhere}, {}});
    m.sync.setEnabled(true);
    EXPECT_EQ(m.names(), QStringList{u"Elsewhere"_s});
    EXPECT_EQ(names(pushedDocument()), QStringList{u"Elsewhere"_s});
    EXPECT_TRUE(pushedDocument().removedProfiles.contains(kept.id));
    EXPECT_TRUE(pushedDocument().removedProfiles.contains(shared.id));
    EXPECT_FALSE(pushedDocument().machine.isEmpty());
}

// A list that could not be read is not the user's: pushed, it would empty every other machine's list. Nothing goes up
// or comes in until the user has saved a new list, which then joins the document as a new machine's would.
TEST_F(CloudSyncTest, NothingIsExchangedWhileTheListCouldNotBeRead) {
    const QString root = home() + u"/machine"_s;
    testsupport::writeFile(root + u"/Quorvel/profiles.json"_s, "{ \"profiles\": [ damaged");
    putDocument(SyncDocument{now(), {remoteProfile(u"Elsewhere"_s)}, {}});
    kv.writes.clear();
    SyncMachine m(root, kv, clock, {pushDelay});
    m.defaults.setBool(u"cloudSyncedBefore"_s, true);
    m.sync.start();
    m.settings.setShowInDock(false);
    EXPECT_FALSE(QTest::qWaitFor([&] { return !kv.writes.isEmpty(); }, quietMs));
    m.sync.syncNow();
    EXPECT_TRUE(m.names().isEmpty());
    EXPECT_TRUE(kv.writes.isEmpty());
    EXPECT_EQ(m.sync.status(),
              u"Not synced: profiles.json couldn't be read. Sync goes on once the profiles shown here are saved."_s);

    advance(1000);
    m.addProfile(u"Fresh"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushes() == 1; }, quorvel::testsupport::hangDeadlineMs));
    EXPECT_EQ(m.names(), (QStringList{u"Elsewhere"_s, u"Fresh"_s})) << "as on a machine that never synced";
    EXPECT_EQ(names(pushedDocument()), m.names());
    EXPECT_EQ(m.sync.status(), synced);
}

TEST_F(CloudSyncTest, NoDocumentOrAnUnreadableOneIsReplacedByTheLocalState) {
    QJsonObject unreadable =
        QJsonDocument::fromJson(encodeSyncDocument(SyncDocument{now() + 100, {remoteProfile(u"Remote"_s)}, {}}).value())
            .object();
    QJsonArray profiles = unreadable[u"profiles"_s].toArray();
    QJsonObject first = profiles[0].toObject();
    first.remove(u"notes"_s);
    profiles[0] = first;
    unreadable[u"profiles"_s] = profiles;
    for (const std::optional<QByteArray>& remote :
         {std::optional<QByteArray>(), std::optional<QByteArray>(QJsonDocument(unreadable).toJson())}) {
        FakeKeyValueStore store;
        if (remote)
            store.values.insert(u"doc"_s, *remote);
        SyncMachine machine(home() + (remote ? u"/unreadable"_s : u"/none"_s), store, clock);
        machine.addProfile(u"Mine"_s);
        machine.sync.pull(false);
        EXPECT_EQ(machine.names(), QStringList{u"Mine"_s});
        const SyncDocument up = decodeSyncDocument(store.data(u"doc"_s).value());
        EXPECT_EQ(names(up), QStringList{u"Mine"_s});
        EXPECT_EQ(up.updatedAt, machine.localStamp());
        EXPECT_TRUE(machine.syncedBefore());
        EXPECT_EQ(machine.sync.status(), synced);
    }
}

TEST_F(CloudSyncTest, WithoutAnAccountPullSaysSoAndPushWritesNothing) {
    SyncMachine m(home(), kv, clock, {pushDelay});
    EXPECT_EQ(m.sync.status(), u"Not synced yet"_s);
    m.sync.pull(false);
    EXPECT_EQ(m.sync.status(), synced);
    const QDateTime firstSync = m.sync.lastSync();

    kv.account = false;
    kv.writes.clear();
    advance(5000);
    QSignalSpy statusSpy(&m.sync, &CloudSync::statusChanged);
    m.sync.pull(false);
    EXPECT_EQ(m.sync.status(), signInText);
    EXPECT_EQ(statusSpy.count(), 1);
    EXPECT_EQ(m.sync.lastSync(), firstSync);

    // The change is still stamped; the push it schedules finds no account.
    m.addProfile(u"Offline"_s);
    EXPECT_EQ(m.localStamp(), now());
    EXPECT_FALSE(QTest::qWaitFor([&] { return !kv.writes.isEmpty(); }, quietMs));
    EXPECT_EQ(m.sync.status(), signInText);
}

TEST_F(CloudSyncTest, ABurstOfChangesIsOnePushAfterTheLast) {
    SyncMachine m(home(), kv, clock, {pushDelay});
    m.addProfile(u"One"_s);
    EXPECT_EQ(m.localStamp(), now());
    advance(1000);
    m.settings.setShowInDock(false);
    EXPECT_EQ(m.localStamp(), now());
    advance(1000);
    m.addProfile(u"Two"_s);
    const double last = now();
    EXPECT_EQ(m.localStamp(), last);
    EXPECT_EQ(pushes(), 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return pushes() == 1; }, quorvel::testsupport::hangDeadlineMs));
    EXPECT_FALSE(QTest::qWaitFor([&] { return pushes() > 1; }, quietMs));
    const SyncDocument up = pushedDocument();
    EXPECT_EQ(names(up), (QStringList{u"One"_s, u"Two"_s}));
    EXPECT_FALSE(up.settings.showInDock);
    EXPECT_EQ(up.updatedAt, last);
    EXPECT_EQ(m.localStamp(), last);
    EXPECT_EQ(kv.synchronizations, 1);
}

TEST_F(CloudSyncTest, TheSwitchIsReadStoredAndStartsSync) {
    PreferencesDomain(QString::fromLatin1(PreferencesDomain::appDomain), home() + u"/Preferences"_s)
        .setBool(u"cloudSyncEnabled"_s, false);
    SyncMachine m(home(), kv, clock, {pushDelay});
    EXPECT_FALSE(m.sync.enabled());

    // While off nothing is stamped, pulled, pushed or started.
    m.sync.start();
    m.addProfile(u"Quiet"_s);
    m.sync.pull(false);
    kv.changeFromElsewhere(u"other"_s, 1.0);
    EXPECT_FALSE(QTest::qWaitFor([&] { return !kv.writes.isEmpty(); }, quietMs));
    EXPECT_EQ(kv.synchronizations, 0);
    EXPECT_EQ(m.localStamp(), 0);
    EXPECT_EQ(m.sync.status(), u"Not synced yet"_s);

    QSignalSpy enabledSpy(&m.sync, &CloudSync::enabledChanged);
    m.sync.setEnabled(true);
    EXPECT_EQ(enabledSpy.count(), 1);
    EXPECT_TRUE(m.defaults.boolValue(u"cloudSyncEnabled"_s));
    EXPECT_EQ(kv.synchronizations, 2); // start, then the push
    EXPECT_EQ(names(pushedDocument()), QStringList{u"Quiet"_s});

    // Started: a change from another machine is pulled.
    advance(1000);
    putDocument(SyncDocument{now(), {remoteProfile(u"Elsewhere"_s)}, {}});
    kv.changeFromElsewhere(u"ignored"_s, 0.0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return m.names() == (QStringList{u"Elsewhere"_s, u"Quiet"_s});
        },
        quorvel::testsupport::hangDeadlineMs));

    m.sync.setEnabled(false);
    EXPECT_EQ(enabledSpy.count(), 2);
    EXPECT_FALSE(m.defaults.boolValue(u"cloudSyncEnabled"_s));
    const int synchronizations = kv.synchronizations;
    kv.writes.clear();
    m.sync.syncNow();
    m.addProfile(u"Later"_s);
    EXPECT_FALSE(QTest::qWaitFor([&] { return !kv.writes.isEmpty(); }, quietMs));
    EXPECT_EQ(kv.synchronizations, synchronizations + 1);
}

// A machine that synced before, turns sync off and makes a profile has no stamp for it: a newer document must not
// drop it when sync comes back on.
TEST_F(CloudSyncTest, TurningSyncBackOnKeepsProfilesMadeWhileItWasOff) {
    SyncMachine m(home(), kv, clock, {pushDelay});
    const Profile shared = m.addProfile(u"Shared"_s);
    m.sync.pull(false);
    ASSERT_TRUE(m.syncedBefore());

    m.sync.setEnabled(false);
    advance(60'000);
    m.addProfile(u"Made while off"_s);
    // Meanwhile another machine renamed the shared profile and added one.
    advance(60'000);
    SyncDocument remote = pushedDocument();
    remote.updatedAt = now();
    remote.profiles[0].name = u"Shared, renamed"_s;
    remote.profiles.append(remoteProfile(u"From elsewhere"_s));
    putDocument(remote);
    kv.writes.clear();

    advance(1000);
    m.sync.setEnabled(true);
    const QStringList merged{u"Shared, renamed"_s, u"From elsewhere"_s, u"Made while off"_s};
    EXPECT_EQ(m.names(), merged);
    EXPECT_EQ(m.store.profiles()[0].desktopDir, shared.desktopDir);
    EXPECT_EQ(names(pushedDocument()), merged);

    // A later newer document that still lacks it does not drop it either.
    advance(1000);
    remote.updatedAt = now();
    putDocument(remote);
    m.sync.pull(false);
    EXPECT_EQ(m.names(), merged);
}

// The merged list of a first sync (or of turning sync back on) does not get up: the sync folder is read-only or full,
// or the sync tool takes it away while it sets itself up, perhaps while the app quits and starts again. Until a push
// has put the merged list up, a newer document from the other machine is merged, never taken whole.
TEST_F(CloudSyncTest, AMergeWhosePushFailsIsMergedAgainUntilItIsUp) {
    enum class Failure { writesRefused, folderGone };
    const struct {
        const char* name;
        bool syncOnAgain; // a machine that synced before, made a profile while sync was off and turns it on
        Failure failure;
        bool restart; // the app quits and starts again after the failed push
    } rows[]{
        {"first sync, writes refused", false, Failure::writesRefused, false},
        {"first sync, writes refused, restart", false, Failure::writesRefused, true},
        {"first sync, the folder goes away", false, Failure::folderGone, false},
        {"sync turned on again, writes refused", true, Failure::writesRefused, false},
        {"sync turned on again, writes refused, restart", true, Failure::writesRefused, true},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeKeyValueStore store;
        const QString root = home() + u"/row"_s + QString::number(++n);
        auto machine = std::make_unique<SyncMachine>(root, store, clock);
        // What both machines had, for one that synced before.
        QList<SyncProfile> shared;
        QStringList sharedNames;
        if (row.syncOnAgain) {
            shared.append(syncProfile(machine->addProfile(u"Shared"_s)));
            sharedNames.append(u"Shared"_s);
            machine->sync.pull(false);
            ASSERT_TRUE(machine->syncedBefore());
            machine->sync.setEnabled(false);
        }
        advance(1000);
        machine->addProfile(u"Mine"_s);
        advance(1000);
        const SyncProfile theirs = remoteProfile(u"Theirs"_s);
        putDocument(store, SyncDocument{now(), shared + QList{theirs}, {}});
        if (row.failure == Failure::writesRefused)
            store.refuseWrites = true;
        else
            // Between the merge and its push.
            machine->hooks.syncShellWrappers.install([&store](const QList<Profile>&) { store.account = false; });

        advance(1000);
        if (row.syncOnAgain)
            machine->sync.setEnabled(true);
        else
            machine->sync.pull(false);
        const QStringList firstMerge = sharedNames + QStringList{u"Theirs"_s, u"Mine"_s};
        EXPECT_EQ(machine->names(), firstMerge);
        EXPECT_EQ(machine->sync.status(), row.failure == Failure::writesRefused
                                              ? u"Not synced: the iCloud folder could not be written (Read-only "
                                                u"file system)"_s
                                              : signInText);
        EXPECT_EQ(machine->syncedBefore(), row.syncOnAgain);

        if (row.restart) {
            machine.reset();
            machine = std::make_unique<SyncMachine>(root, store, clock);
            ASSERT_EQ(machine->names(), firstMerge);
        }
        machine->hooks.syncShellWrappers.install({});
        store.account = true;
        store.refuseWrites = false;

        // The other machine, which never saw this one's profiles, adds one.
        advance(1000);
        const SyncDocument other{now(), shared + QList{theirs, remoteProfile(u"Other"_s)}, {}};
        putDocument(store, other);
        machine->sync.pull(false);
        const QStringList merged = sharedNames + QStringList{u"Theirs"_s, u"Other"_s, u"Mine"_s};
        EXPECT_EQ(machine->names(), merged);
        EXPECT_EQ(names(decodeSyncDocument(store.data(u"doc"_s).value())), merged);
        EXPECT_TRUE(machine->syncedBefore());
        EXPECT_EQ(machine->sync.status(), synced);
    }
}

TEST_F(CloudSyncTest, ApplyMakesNewProfilesSetsTheSwitchesAndNotesNoChange) {
    SyncMachine m(home(), kv, clock, {pushDelay});
    Profile mine = m.addProfile(u"Mine"_s);
    mine.dockIcon = DockIconStyle::badge;
    mine.importedFrom = u"/old/place"_s;
    m.store.update(mine);
    m.sync.pull(false);
    // The push the edits scheduled still comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushes() == 2; }, quorvel::testsupport::hangDeadlineMs));
    kv.writes.clear();

    SyncProfile changed = syncProfile(mine);
    changed.name = u"Mine, renamed"_s;
    changed.color = ProfileColor::pink;
    changed.dockIcon.reset();
    SyncProfile twin1 = remoteProfile(u"Twin"_s);
    twin1.dockIcon.reset();
    const SyncProfile twin2 = remoteProfile(u"Twin"_s);
    advance(1000);
    putDocument(SyncDocument{now(), {twin1, changed, twin2}, SyncSettings{false, false, true, false, true}});
    m.sync.pull(false);

    const QList<Profile> profiles = m.store.profiles();
    ASSERT_EQ(profiles.size(), 3);
    // A new profile gets fresh folders of its own, even when another has the same name.
    const QString root = m.dataFolder + u"/Profiles/"_s;
    EXPECT_EQ(profiles[0].desktopDir, root + u"twin/desktop"_s);
    EXPECT_EQ(profiles[2].codeDir, root + u"twin-2/code"_s);
    for (const QString& folder : {root + u"twin/desktop"_s, root + u"twin/code"_s, root + u"twin-2/desktop"_s})
        EXPECT_TRUE(files::isFolder(folder)) << qPrintable(folder);
    EXPECT_EQ(profiles[0].dockIcon, DockIconStyle::claude);
    EXPECT_EQ(profiles[0].createdAt, twin1.createdAt);
    EXPECT_EQ(profiles[0].env, twin1.env);
    EXPECT_EQ(profiles[0].importedFrom, std::nullopt);
    EXPECT_EQ(profiles[2].dockIcon, DockIconStyle::badge);
    // An existing one keeps what is this machine's own, and its Dock style when the document has none.
    EXPECT_EQ(profiles[1].name, u"Mine, renamed"_s);
    EXPECT_EQ(profiles[1].color, ProfileColor::pink);
    EXPECT_EQ(profiles[1].desktopDir, mine.desktopDir);
    EXPECT_EQ(profiles[1].importedFrom, u"/old/place"_s);
    EXPECT_EQ(profiles[1].dockIcon, DockIconStyle::badge);

    EXPECT_FALSE(m.settings.useProfileIcons());
    EXPECT_FALSE(m.settings.showInDock());
    EXPECT_TRUE(m.settings.quitProfilesWithApp());
    EXPECT_FALSE(m.settings.routeSignInLinks());
    EXPECT_TRUE(m.settings.profileShortcuts());
    EXPECT_EQ(m.activationPolicy.policies.last(), ActivationPolicy::Policy::accessory);
    EXPECT_EQ(m.wrapperRewrites.last(), profiles);
    // The file was written, and nothing of it counts as a change made here.
    EXPECT_EQ(ProfileStore(m.store.filePath(), root, clock, m.hooks).profiles(), profiles);
    EXPECT_EQ(m.localStamp(), now());
    EXPECT_FALSE(QTest::qWaitFor([&] { return pushes() > 0; }, quietMs));
}

TEST_F(CloudSyncTest, AProfileListedTwiceBecomesOneProfile) {
    SyncMachine m(home(), kv, clock, {pushDelay});
    m.addProfile(u"Mine"_s);
    m.sync.pull(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushes() == 1; }, quorvel::testsupport::hangDeadlineMs));

    const SyncProfile first = remoteProfile(u"Twin"_s);
    SyncProfile again = first;
    again.name = u"Twin again"_s;
    const QList<Profile> before = m.store.profiles();
    advance(1000);
    putDocument(SyncDocument{now(), {syncProfile(before[0]), first, again}, SyncSettings{}});
    m.sync.pull(false);

    const QList<Profile> profiles = m.store.profiles();
    ASSERT_EQ(profiles.size(), 2);
    EXPECT_EQ(profiles[1].id, first.id);
    EXPECT_EQ(profiles[1].name, u"Twin"_s);
    const QString root = m.dataFolder + u"/Profiles/"_s;
    EXPECT_EQ(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{QFileInfo(before[0].desktopDir).dir().dirName(), u"twin"_s}));
}

TEST_F(CloudSyncTest, PushUploadsChangedImagesOnceAndRemovesStaleOnes) {
    SyncMachine m(home(), kv, clock, {pushDelay});
    Profile red = m.addProfile(u"Red"_s);
    Profile broken = m.addProfile(u"Broken"_s);
    const Profile plain = m.addProfile(u"Plain"_s);
    testsupport::writeFile(m.imageFile(red.id), plainPNG(Qt::red));
    testsupport::writeFile(m.imageFile(broken.id), "not an image");
    red.customIconStamp = 1765000000.125;
    broken.customIconStamp = 1765000001.5;
    m.store.update(red);
    m.store.update(broken);
    const QString redIcon = u"icon."_s + red.id.toString(QUuid::WithoutBraces).toUpper();
    const QString redStamp = u"iconstamp."_s + red.id.toString(QUuid::WithoutBraces).toUpper();
    const QString brokenStamp = u"iconstamp."_s + broken.id.toString(QUuid::WithoutBraces).toUpper();
    const QString plainIcon = u"icon."_s + plain.id.toString(QUuid::WithoutBraces).toUpper();
    kv.values.insert(plainIcon, QByteArray("left over"));

    m.sync.pull(false);
    const QImage uploaded = QImage::fromData(kv.data(redIcon).value(), "PNG");
    EXPECT_EQ(uploaded.size(), QSize(256, 256));
    EXPECT_EQ(uploaded.pixelColor(128, 128), QColor(Qt::red));
    EXPECT_EQ(kv.number(redStamp), 1765000000.125);
    // The image that cannot be loaded is not up, but the document still names it.
    EXPECT_FALSE(kv.values.contains(brokenStamp));
    EXPECT_EQ(pushedDocument().profiles[1].customIconStamp, 1765000001.5);
    EXPECT_FALSE(kv.values.contains(plainIcon));
    EXPECT_LT(kv.writes.indexOf(redStamp), kv.writes.indexOf(u"doc"_s));

    // The next push uploads only what changed since, and tries the broken one again.
    kv.writes.clear();
    testsupport::writeFile(m.imageFile(broken.id), plainPNG(Qt::blue));
    advance(1000);
    m.sync.syncNow();
    EXPECT_EQ(kv.writes,
              (QStringList{u"icon."_s + broken.id.toString(QUuid::WithoutBraces).toUpper(), brokenStamp, u"doc"_s}));

    // A removed image: its icon key goes, its stamp key stays.
    red.customIconStamp.reset();
    m.store.update(red);
    advance(1000);
    m.sync.syncNow();
    EXPECT_TRUE(kv.removals.contains(redIcon));
    EXPECT_FALSE(kv.values.contains(redIcon));
    EXPECT_EQ(kv.number(redStamp), 1765000000.125);

    // The image of a profile only another machine has yet stays for the machines that have it; that of a profile
    // removed here goes.
    const QString theirsIcon = u"icon."_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    kv.values.insert(theirsIcon, plainPNG(Qt::green));
    kv.values.insert(u"icon."_s + broken.id.toString(QUuid::WithoutBraces).toUpper(), plainPNG(Qt::blue));
    m.store.remove(broken.id);
    advance(1000);
    m.sync.syncNow();
    EXPECT_TRUE(kv.values.contains(theirsIcon));
    EXPECT_FALSE(kv.values.contains(u"icon."_s + broken.id.toString(QUuid::WithoutBraces).toUpper()));
}

TEST_F(CloudSyncTest, UploadFormIsTheLargestEdgeThatFits) {
    const QString file = home() + u"/image.png"_s;
    testsupport::writeFile(file, noisePNG(256));
    const QByteArray png = CloudSync::iconPNG(file).value();
    EXPECT_LE(png.size(), CloudSync::maxIconBytes);
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(128, 128));

    testsupport::writeFile(file, plainPNG(Qt::green));
    EXPECT_EQ(QImage::fromData(CloudSync::iconPNG(file).value(), "PNG").size(), QSize(256, 256));

    testsupport::writeFile(file, "GIF89a but not really");
    EXPECT_EQ(CloudSync::iconPNG(file), std::nullopt);
    EXPECT_EQ(CloudSync::iconPNG(home() + u"/missing.png"_s), std::nullopt);
}

TEST_F(CloudSyncTest, ApplyTakesAnImageOnlyWithTheStampTheDocumentNames) {
    const QByteArray oldImage = plainPNG(Qt::red);
    const QByteArray newImage = plainPNG(Qt::blue);
    const struct {
        const char* name;
        std::optional<double> local;
        bool localFile;
        std::optional<double> remote;
        // What the store holds under the icon and stamp keys.
        std::optional<QByteArray> stored;
        double storedStamp;
        std::optional<double> expectedStamp;
        std::optional<QByteArray> expectedFile;
    } cases[]{
        {"no image on either side", std::nullopt, false, std::nullopt, std::nullopt, 0, std::nullopt, std::nullopt},
        {"removed elsewhere", 5, true, std::nullopt, std::nullopt, 0, std::nullopt, std::nullopt},
        {"already here", 5, true, 5, newImage, 5, 5, oldImage},
        {"new image, up", std::nullopt, false, 5, newImage, 5, 5, newImage},
        {"changed image, up", 4, true, 5, newImage, 5, 5, newImage},
        {"file missing here", 5, false, 5, newImage, 5, 5, newImage},
        {"document ahead of its image", 4, true, 5, oldImage, 4, 4, oldImage},
        {"document ahead of its first image", std::nullopt, false, 5, std::nullopt, 0, std::nullopt, std::nullopt},
        {"image key absent", 4, true, 5, std::nullopt, 5, 4, oldImage},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyValueStore store;
        SyncMachine machine(home() + u"/case"_s + QString::number(++n), store, clock);
        Profile profile = machine.addProfile(u"Pictured"_s);
        profile.customIconStamp = c.local;
        machine.store.update(profile);
        if (c.localFile)
            testsupport::writeFile(machine.imageFile(profile.id), oldImage);
        machine.defaults.setBool(u"cloudSyncedBefore"_s, true);
        const QString id = profile.id.toString(QUuid::WithoutBraces).toUpper();
        if (c.stored)
            store.values.insert(u"icon."_s + id, *c.stored);
        if (c.storedStamp != 0)
            store.values.insert(u"iconstamp."_s + id, c.storedStamp);
        SyncProfile remote = syncProfile(profile);
        remote.customIconStamp = c.remote;
        store.values.insert(u"doc"_s, encodeSyncDocument(SyncDocument{now() + 10, {remote}, {}}).value());

        machine.sync.pull(false);

        ASSERT_EQ(machine.store.profiles().size(), 1);
        EXPECT_EQ(machine.store.profiles()[0].customIconStamp, c.expectedStamp);
        EXPECT_EQ(files::readAll(machine.imageFile(profile.id), files::readLimit::image), c.expectedFile);
    }
}

} // namespace
