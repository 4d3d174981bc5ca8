#include "platform/error.h"
#include "platform/key_value_store.h"
#include "platform/png_data.h"
#include "profiles/sync/cloud_sync.h"

#include "fake_clock.h"
#include "hang_deadline.h"
#include "sync_machine.h"
#include "test_home.h"
#include "unprivileged_run.h"

#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testsupport::FakeClock;
using testsupport::home;
using testsupport::SyncMachine;

namespace {

constexpr int timeoutMs = quorvel::testsupport::hangDeadlineMs;

// Two machines, each with its own data folder and user defaults, whose stores share one folder as a file-sync tool
// would keep them.
class TwoMachinesTest : public ::testing::Test {
protected:
    FakeClock clock{QDateTime::fromSecsSinceEpoch(1'765'000'000, Qt::UTC)};
    QString cloudFolder = home() + u"/Library/Mobile Documents/Quorvel"_s;
    std::unique_ptr<KeyValueStore> kvA = makeFolderKeyValueStore(testsupport::makeFolder(cloudFolder), 30ms);
    std::unique_ptr<KeyValueStore> kvB = makeFolderKeyValueStore(cloudFolder, 30ms);
    SyncMachine a{home() + u"/a"_s, *kvA, clock, {50ms}};
    SyncMachine b{home() + u"/b"_s, *kvB, clock, {50ms}};

    // Each change gets a later stamp than the last, as on real clocks.
    void tick() { clock.set(clock.now().addSecs(1)); }
    SyncDocument document() const { return decodeSyncDocument(kvA->data(u"doc"_s).value()); }
    bool documentReadable() const {
        try {
            document();
            return true;
        } catch (const Error&) {
            return false;
        }
    }
};

QByteArray redPNG() {
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return pngData(image, 300).value();
}

TEST_F(TwoMachinesTest, ProfilesSwitchesAndImagesTravelWhileFoldersStay) {
    Profile work = a.addProfile(u"Work"_s);
    a.sync.start();
    tick();
    b.sync.start();
    ASSERT_EQ(b.names(), QStringList{u"Work"_s});
    const Profile there = b.store.profiles()[0];
    EXPECT_EQ(there.id, work.id);
    EXPECT_EQ(there.desktopDir, b.dataFolder + u"/Profiles/work/desktop"_s);
    EXPECT_TRUE(files::isFolder(there.desktopDir));
    EXPECT_TRUE(files::isFolder(there.codeDir));
    EXPECT_EQ(document().updatedAt, b.localStamp());

    tick();
    work.name = u"Work, renamed"_s;
    work.color = ProfileColor::purple;
    testsupport::writeFile(a.imageFile(work.id), redPNG());
    work.customIconStamp = 1765000123.456789;
    a.store.update(work);
    tick();
    a.settings.setProfileShortcuts(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.names() == QStringList{u"Work, renamed"_s}; }, timeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.settings.profileShortcuts(); }, timeoutMs));
    const Profile renamed = b.store.profiles()[0];
    EXPECT_EQ(renamed.color, ProfileColor::purple);
    EXPECT_EQ(renamed.desktopDir, there.desktopDir);
    EXPECT_EQ(renamed.customIconStamp, 1765000123.456789);
    const QImage image = QImage(b.imageFile(work.id));
    EXPECT_EQ(image.size(), QSize(256, 256));
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(a.localStamp(), document().updatedAt);
    EXPECT_EQ(b.localStamp(), document().updatedAt);

    // A removal there takes the profile off the list here and leaves its folders.
    tick();
    b.store.remove(work.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.store.profiles().isEmpty(); }, timeoutMs));
    EXPECT_TRUE(files::isFolder(work.desktopDir));
    EXPECT_TRUE(files::isFolder(work.codeDir));
    EXPECT_EQ(a.sync.status(), u"Synced with iCloud"_s);
}

TEST_F(TwoMachinesTest, ASecondMachineKeepsItsOwnProfilesBehindTheRemoteOnes) {
    // The second machine's profile is made before its sync is on, so its first contact with the store is a pull.
    b.sync.setEnabled(false);
    b.addProfile(u"Beta"_s);
    a.addProfile(u"Alpha"_s);
    tick();
    a.sync.start();
    // The push that adding the profile scheduled comes on its own time; it must be up before the other machine
    // starts, or it would replace the merged list.
    tick();
    const double settled = double(clock.now().toSecsSinceEpoch());
    ASSERT_TRUE(QTest::qWaitFor([&] { return document().updatedAt == settled; }, timeoutMs));
    tick();
    b.sync.setEnabled(true);
    EXPECT_EQ(b.names(), (QStringList{u"Alpha"_s, u"Beta"_s}));
    EXPECT_EQ(b.localStamp(), document().updatedAt);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return a.names() == QStringList{u"Alpha"_s, u"Beta"_s};
        },
        timeoutMs))
        << qPrintable(a.names().join(u", "_s));
    EXPECT_TRUE(files::isFolder(a.store.profiles()[1].desktopDir));
    EXPECT_TRUE(a.store.profiles()[1].desktopDir.startsWith(a.dataFolder));
}

TEST_F(TwoMachinesTest, AnUnreadableDocumentIsOverwrittenByTheLocalState) {
    a.addProfile(u"Alpha"_s);
    a.sync.start();
    tick();
    kvB->setData(u"doc"_s, "{\"updatedAt\": 1e12, \"profiles\": [{}]}");
    EXPECT_FALSE(documentReadable());
    ASSERT_TRUE(QTest::qWaitFor([&] { return documentReadable(); }, timeoutMs));
    EXPECT_EQ(document().profiles.size(), 1);
    EXPECT_EQ(document().profiles.value(0).name, u"Alpha"_s);
    EXPECT_EQ(document().updatedAt, a.localStamp());
}

TEST_F(TwoMachinesTest, WithoutTheAccountFolderThereIsNoAccount) {
    files::removeItem(cloudFolder);
    a.addProfile(u"Alpha"_s);
    a.sync.start();
    EXPECT_EQ(a.sync.status(), u"Sign in to iCloud in System Settings to sync"_s);
    EXPECT_FALSE(a.sync.lastSync().isValid());
    EXPECT_FALSE(files::exists(cloudFolder));
}

// A sync tool that left the folder read-only, or a full disk: nothing went up, so nothing may count as synced.
TEST_F(TwoMachinesTest, AFolderThatCannotBeWrittenIsReportedAndNothingCountsAsSynced) {
    a.addProfile(u"Alpha"_s);
    files::setMode(cloudFolder, 0555);
    testsupport::runUnprivileged([this] {
        a.sync.start();
        EXPECT_TRUE(a.sync.status().startsWith(u"Not synced: the iCloud folder could not be written ("_s))
            << a.sync.status().toStdString();
        EXPECT_TRUE(a.sync.status().contains(u"Permission denied"_s)) << a.sync.status().toStdString();
        EXPECT_FALSE(a.syncedBefore());
        EXPECT_FALSE(a.sync.lastSync().isValid());
        EXPECT_FALSE(kvA->data(u"doc"_s));
    });
    files::setMode(cloudFolder, 0755);
    // Once the folder takes writes again, the next push goes through.
    a.sync.syncNow();
    EXPECT_EQ(a.sync.status(), u"Synced with iCloud"_s);
    EXPECT_TRUE(a.syncedBefore());
    EXPECT_EQ(document().profiles.value(0).name, u"Alpha"_s);
}

// The second machine's first sync merges, but the shared folder takes no writes (a sync tool that left it read-only):
// its own profile must survive the first machine's next change, which arrives once the folder is writable again.
TEST_F(TwoMachinesTest, AFirstSyncThatCouldNotPushKeepsTheMachinesOwnProfiles) {
    b.addProfile(u"Beta"_s);
    tick();
    a.addProfile(u"Alpha"_s);
    a.sync.start();
    ASSERT_EQ(document().profiles.size(), 1);
    testsupport::runUnprivileged([this] {
        files::setMode(cloudFolder, 0555);
        tick();
        b.sync.start();
        EXPECT_EQ(b.names(), (QStringList{u"Alpha"_s, u"Beta"_s}));
        EXPECT_TRUE(b.sync.status().startsWith(u"Not synced: the iCloud folder could not be written ("_s))
            << b.sync.status().toStdString();
        EXPECT_FALSE(b.syncedBefore());
        files::setMode(cloudFolder, 0755);

        tick();
        a.addProfile(u"Gamma"_s);
        a.sync.syncNow();
        ASSERT_EQ(document().profiles.size(), 2);
        tick();
        b.sync.pull(false);
        EXPECT_EQ(b.names(), (QStringList{u"Alpha"_s, u"Gamma"_s, u"Beta"_s}));
        EXPECT_EQ(document().profiles.value(2).name, u"Beta"_s);
        EXPECT_EQ(b.sync.status(), u"Synced with iCloud"_s);
        a.sync.pull(false);
        EXPECT_EQ(a.names(), (QStringList{u"Alpha"_s, u"Gamma"_s, u"Beta"_s}));
    });
    files::setMode(cloudFolder, 0755);
}

// Machine B runs before its sync folder exists; the user then sets up the sync tool, which puts the folder in place
// with the document machine A has put up. Whatever B does first once the folder is there (nothing, so the folder's
// watch notices it; "Sync Now"; or an edit whose push comes due), A's profiles must survive, with their contents.
TEST(AFolderThatAppearsTest, TheOtherMachinesProfilesAreMergedBeforeAnythingGoesUp) {
    enum class First { theWatch, syncNow, anEdit };
    const struct {
        const char* name;
        First first;
    } rows[]{{"the watch", First::theWatch}, {"Sync Now", First::syncNow}, {"an edit", First::anEdit}};
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString root = home() + u"/row"_s + QString::number(++n);
        FakeClock clock{QDateTime::fromSecsSinceEpoch(1'765'000'000, Qt::UTC)};
        const auto tick = [&clock] { clock.set(clock.now().addSecs(1)); };
        // A's copy of the account folder, and the place where B's sync tool will put its own.
        const QString folderA = testsupport::makeFolder(root + u"/a-cloud"_s);
        const QString folderB = root + u"/b/Library/Mobile Documents/Quorvel"_s;
        const std::unique_ptr<KeyValueStore> kvA = makeFolderKeyValueStore(folderA, 30ms);
        // Only the first row lets B's watch act in time; the others must not need it.
        const std::unique_ptr<KeyValueStore> kvB =
            makeFolderKeyValueStore(folderB, row.first == First::theWatch ? 30ms : 1h);
        SyncMachine a{root + u"/a"_s, *kvA, clock, {50ms}};
        SyncMachine b{root + u"/b"_s, *kvB, clock, {50ms}};

        a.sync.start();
        Profile work = a.addProfile(u"A-Work"_s);
        work.notes = u"the project's notes"_s;
        work.env = {EnvVar{QUuid::createUuid(), u"API_KEY"_s, u"a-secret"_s}};
        a.store.update(work);
        a.addProfile(u"A-Home"_s);
        const QStringList fromA = a.names();
        const auto documentOfAIsUp = [&] {
            const std::optional<QByteArray> data = kvA->data(u"doc"_s);
            if (!data)
                return false;
            const SyncDocument document = decodeSyncDocument(*data);
            return document.profiles.size() == 2 && document.profiles[0].env == work.env;
        };
        ASSERT_TRUE(QTest::qWaitFor(documentOfAIsUp, timeoutMs));
        const QByteArray documentOfA = kvA->data(u"doc"_s).value();

        tick();
        Profile only = b.addProfile(u"B-Only"_s);
        b.sync.start();
        EXPECT_EQ(b.sync.status(), u"Sign in to iCloud in System Settings to sync"_s);
        // B's own change is newer than A's document.
        tick();
        only.notes = u"typed on B"_s;
        b.store.update(only);
        // Its push came due before the folder was there.
        ASSERT_TRUE(QTest::qWaitFor([&] { return b.defaults.boolValue(u"cloudMergePending"_s); }, timeoutMs));

        // The sync tool fills the folder elsewhere and moves it into place.
        const QString filled = root + u"/filled"_s;
        files::copyItem(folderA, filled);
        files::createFolders(QFileInfo(folderB).absolutePath());
        files::moveItem(filled, folderB);
        tick();
        if (row.first == First::syncNow)
            b.sync.syncNow();
        if (row.first == First::anEdit) {
            only.notes = u"typed on B, again"_s;
            b.store.update(only);
            ASSERT_TRUE(QTest::qWaitFor([&] { return kvB->data(u"doc"_s) != documentOfA; }, timeoutMs));
        }
        const QStringList merged = fromA + QStringList{u"B-Only"_s};
        ASSERT_TRUE(QTest::qWaitFor([&] { return b.names() == merged; }, timeoutMs))
            << qPrintable(b.names().join(u", "_s));
        ASSERT_TRUE(QTest::qWaitFor([&] { return b.sync.status() == u"Synced with iCloud"_s; }, timeoutMs));
        const SyncDocument up = decodeSyncDocument(kvB->data(u"doc"_s).value());
        ASSERT_EQ(up.profiles.size(), 3);
        EXPECT_EQ(up.profiles[0].notes, work.notes);
        EXPECT_EQ(up.profiles[0].env, work.env);
        EXPECT_EQ(up.profiles[2].notes, b.store.profiles()[2].notes);
        EXPECT_TRUE(b.syncedBefore());

        // The sync tool carries B's document back to A, which keeps its own profiles and gains B's.
        files::writeAtomically(folderA + u"/doc.value"_s, testsupport::readFile(folderB + u"/doc.value"_s));
        ASSERT_TRUE(QTest::qWaitFor([&] { return a.names() == merged; }, timeoutMs))
            << qPrintable(a.names().join(u", "_s));
        EXPECT_EQ(a.store.profiles()[0].notes, work.notes);
        EXPECT_EQ(a.store.profiles()[0].env, work.env);
    }
}

} // namespace
