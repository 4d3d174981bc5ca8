#include "platform/error.h"
#include "platform/key_value_store.h"
#include "platform/png_data.h"
#include "profiles/sync/cloud_sync.h"

#include "fake_clock.h"
#include "folder_mirror.h"
#include "hang_deadline.h"
#include "sync_machine.h"
#include "test_home.h"
#include "unprivileged_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testsupport::FakeClock;
using testsupport::FolderMirror;
using testsupport::home;
using testsupport::SyncMachine;

namespace {

constexpr int timeoutMs = quorvel::testsupport::hangDeadlineMs;
const QString signInText =
    u"Set up a file-sync tool that keeps ~/Library/Mobile Documents/Quorvel the same on your machines to sync"_s;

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
    EXPECT_EQ(a.sync.status(), signInText);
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
        EXPECT_EQ(b.sync.status(), signInText);
        // B's own change is newer than A's document.
        tick();
        only.notes = u"typed on B"_s;
        b.store.update(only);
        // Its push comes due before the folder is there.
        QTest::qWait(200);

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

QStringList sortedNames(const SyncMachine& machine) {
    QStringList names = machine.names();
    names.sort();
    return names;
}

// A profile made the way the app makes one, with notes and a variable of its own.
Profile addFilledProfile(SyncMachine& machine, const QString& name) {
    Profile profile = machine.addProfile(name);
    profile.notes = u"notes of "_s + name;
    profile.env = {EnvVar{QUuid::createUuid(), u"TOKEN"_s, u"secret of "_s + name}};
    machine.store.update(profile);
    return profile;
}

// Every profile is on the machine with its notes and variables.
void expectWhole(const SyncMachine& machine, const QList<Profile>& profiles) {
    for (const Profile& profile : profiles) {
        const std::optional<Profile> there = machine.store.profile(profile.id);
        ASSERT_TRUE(there) << qPrintable(profile.name);
        EXPECT_EQ(there->notes, profile.notes);
        EXPECT_EQ(there->env, profile.env);
    }
}

// Each machine has a sync folder of its own (B's perhaps a link to a folder elsewhere), kept in step by a tool that
// copies the newer file over the older. B's folder is there but empty while B runs (the tool made it before its files
// arrived, or emptied it): what B puts up first is newer than A's document and lacks A's profiles, yet no machine
// loses one. The same when B's folder is emptied again after they were in step and A has made another profile since.
TEST(FoldersKeptInStepTest, AnEmptySyncFolderOnOneMachineLosesNoProfileOnEither) {
    const struct {
        const char* name;
        bool profileOnB;
        bool linked;
    } rows[]{{"B has its own profile", true, false},
             {"B's folder is a link", true, true},
             {"B has no profile", false, false}};
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString root = home() + u"/row"_s + QString::number(++n);
        FakeClock clock{QDateTime::fromSecsSinceEpoch(1'765'000'000, Qt::UTC)};
        const auto tick = [&clock] { clock.set(clock.now().addSecs(1)); };
        const QString folderA = testsupport::makeFolder(root + u"/a/Library/Mobile Documents/Quorvel"_s);
        const QString folderB = root + u"/b/Library/Mobile Documents/Quorvel"_s;
        // Where B's files really are.
        const QString filesOfB = testsupport::makeFolder(row.linked ? root + u"/shared/Quorvel"_s : folderB);
        if (row.linked) {
            testsupport::makeFolder(QFileInfo(folderB).absolutePath());
            ASSERT_TRUE(QFile::link(filesOfB, folderB));
        }
        const std::unique_ptr<KeyValueStore> kvA = makeFolderKeyValueStore(folderA, 30ms);
        const std::unique_ptr<KeyValueStore> kvB = makeFolderKeyValueStore(folderB, 30ms);
        SyncMachine a{root + u"/a"_s, *kvA, clock, {50ms}};
        SyncMachine b{root + u"/b"_s, *kvB, clock, {50ms}};

        QList<Profile> all{addFilledProfile(a, u"A-Work"_s), addFilledProfile(a, u"A-Home"_s)};
        a.sync.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return kvA->data(u"doc"_s) && !a.sync.lastSync().isNull(); }, timeoutMs));
        tick();
        if (row.profileOnB)
            all.append(addFilledProfile(b, u"B-Only"_s));
        b.sync.start();
        ASSERT_TRUE(kvB->data(u"doc"_s)) << "B put its own list up first";

        tick();
        FolderMirror mirror(folderA, filesOfB);
        QStringList everyName;
        for (const Profile& profile : all)
            everyName.append(profile.name);
        everyName.sort();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return sortedNames(a) == everyName && sortedNames(b) == everyName; }, timeoutMs))
            << qPrintable(a.names().join(u", "_s)) << " / " << qPrintable(b.names().join(u", "_s));
        expectWhole(a, all);
        expectWhole(b, all);

        // B's folder is emptied while A makes another profile; B puts up what it knows, newer than A's document.
        mirror.pause();
        tick();
        all.append(addFilledProfile(a, u"A-Later"_s));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return decodeSyncDocument(kvA->data(u"doc"_s).value()).profiles.size() == all.size(); }, timeoutMs));
        tick();
        for (const QString& name : QDir(filesOfB).entryList(QDir::Files))
            QFile::remove(filesOfB + u'/' + name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return kvB->data(u"doc"_s).has_value(); }, timeoutMs));
        tick();
        mirror.resume();
        everyName.append(u"A-Later"_s);
        everyName.sort();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return sortedNames(a) == everyName && sortedNames(b) == everyName; }, timeoutMs))
            << qPrintable(a.names().join(u", "_s)) << " / " << qPrintable(b.names().join(u", "_s));
        expectWhole(a, all);
        expectWhole(b, all);
    }
}

// A machine that synced before finds its profiles.json damaged (a hand edit, a file left unreadable by another
// user) and the user changes a switch there: nothing of its empty list reaches the other machine.
TEST_F(TwoMachinesTest, ADamagedListOnOneMachineTakesNoProfileFromAnother) {
    const QList<Profile> profiles{addFilledProfile(a, u"Alpha"_s), addFilledProfile(a, u"Beta"_s)};
    a.sync.start();
    tick();
    const QString root = home() + u"/c"_s;
    std::optional<SyncMachine> c;
    c.emplace(root, *kvB, clock, CloudSyncTimings{50ms});
    c->sync.start();
    ASSERT_EQ(c->names(), (QStringList{u"Alpha"_s, u"Beta"_s}));

    // The app quits; the file is damaged; the app starts again and the user changes a switch.
    const QString file = c->store.filePath();
    c.reset();
    testsupport::writeFile(file, "{ \"profiles\": [ damaged by hand");
    c.emplace(root, *kvB, clock, CloudSyncTimings{50ms});
    ASSERT_TRUE(c->names().isEmpty());
    c->sync.start();
    tick();
    c->settings.setProfileShortcuts(true);
    EXPECT_FALSE(QTest::qWaitFor([&] { return a.names() != QStringList{u"Alpha"_s, u"Beta"_s}; }, 400));
    EXPECT_EQ(document().profiles.size(), 2);
    EXPECT_TRUE(c->sync.status().startsWith(u"Not synced: profiles.json couldn't be read."_s))
        << c->sync.status().toStdString();
    expectWhole(a, profiles);
}

// Sync is off on B while the user removes a profile there; once it is back on, the profile stays removed on B and
// leaves A too, its variables with it.
TEST_F(TwoMachinesTest, AProfileRemovedWhileSyncWasOffLeavesEveryMachine) {
    const Profile gone = addFilledProfile(a, u"Delete-Me"_s);
    addFilledProfile(a, u"Keep"_s);
    a.sync.start();
    tick();
    b.sync.start();
    ASSERT_EQ(b.names(), (QStringList{u"Delete-Me"_s, u"Keep"_s}));

    b.sync.setEnabled(false);
    tick();
    b.store.remove(gone.id);
    tick();
    b.sync.setEnabled(true);
    EXPECT_EQ(b.names(), QStringList{u"Keep"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.names() == QStringList{u"Keep"_s}; }, timeoutMs))
        << qPrintable(a.names().join(u", "_s));
    EXPECT_FALSE(kvA->data(u"doc"_s).value().contains("secret of Delete-Me"));
    EXPECT_EQ(b.names(), QStringList{u"Keep"_s});
    EXPECT_TRUE(files::isFolder(gone.desktopDir)) << "its folders stay on disk";
}

} // namespace
