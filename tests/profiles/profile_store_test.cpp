/*
 * Runs ProfileStore against real files under a test home folder and checks what it keeps in
 * memory, writes to profiles.json, signals and reports to its hooks. Tests usually build one
 * store, change it, save, then read the file directly or build a second store, since a store loads
 * its list when it is made. Many cases put a damaged, changed or unreadable profiles.json in place
 * first and check that its bytes survive in a file set aside, named after the fixture's clock.
 * Others cover matching by id or name, folder conflicts and the choice of new folders.
 */
#include "platform/file_ops.h"
#include "platform/json.h"
#include "profiles/app_paths.h"
#include "profiles/profile_json.h"
#include "profiles/profile_store.h"

#include "fake_clock.h"
#include "file_size_limit.h"
#include "hook_recorder.h"
#include "own_process.h"
#include "unprivileged_run.h"
#include "test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;

namespace {

// The default folders depend on the name alone, so two profiles made with the same name share
// storage unless folders are passed in. The id is new on each call, so a test that needs to find a
// profile again must keep the returned value. An empty folder argument counts as not given.
Profile makeProfile(const QString& name, const QString& desktopDir = {}, const QString& codeDir = {}) {
    Profile p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.desktopDir = desktopDir.isEmpty() ? home() + u"/p/"_s + name + u"/desktop"_s : desktopDir;
    p.codeDir = codeDir.isEmpty() ? home() + u"/p/"_s + name + u"/code"_s : codeDir;
    // The half second is exact in binary floating point, so a profile that has been through JSON
    // can be compared with == and still shows whether fractions are kept.
    p.createdAt = 756000000.5;
    return p;
}

// Every test gets its own fixture object, and so its own clock and hook counts. Stores made within
// one test share both, which is why recorder.localChanges adds up over several stores.
class ProfileStoreTest : public ::testing::Test {
protected:
    // Must stay declared before filePath and profilesRoot: members are initialised in declaration
    // order, and both are built from this one.
    QString dataFolder = home() + u"/Library/Application Support/Quorvel"_s;
    QString filePath = dataFolder + u"/profiles.json"_s;
    QString profilesRoot = dataFolder + u"/Profiles"_s;
    testsupport::FakeClock clock{QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC)};
    testsupport::HookRecorder recorder;

    // An empty path means the fixture's profiles.json. Calling this again while another store
    // lives gives a second, independent reader of the disk, so makeStore()->profiles() shows what
    // was really written and not what the first store remembers.
    std::unique_ptr<ProfileStore> makeStore(const QString& path = {}) {
        return std::make_unique<ProfileStore>(path.isEmpty() ? filePath : path, profilesRoot, clock, recorder.hooks);
    }

    // Reads the fixture's own path, even in a test whose store was given another one.
    QJsonObject document() { return json::parseObject(testsupport::readFile(filePath)); }

    // Lists only the "unreadable" kind, not "changed", and only plain files: a folder that was set
    // aside does not show up here. Sorting by name puts a "-2" copy after the name it extends.
    QStringList asideFiles() {
        return QDir(dataFolder).entryList({u"profiles.json.unreadable-*"_s}, QDir::Files, QDir::Name);
    }

    // The stamp is in local time although the clock is set in UTC, so expected names must be built
    // here and not typed in. On a machine running in UTC it gives 20250314-092653.
    QString stamp() const { return clock.now().toLocalTime().toString(u"yyyyMMdd-HHmmss"_s); }
};

TEST_F(ProfileStoreTest, AnEmptyStoreSavesAnEmptyDocument) {
    auto store = makeStore();
    EXPECT_TRUE(store->profiles().isEmpty());
    // Making a store only reads. The folder first appears with save().
    EXPECT_FALSE(files::exists(dataFolder));
    store->save();
    EXPECT_EQ(recorder.localChanges, 1);
    EXPECT_EQ(document(),
              (QJsonObject{{u"version"_s, 1}, {u"profiles"_s, QJsonArray()}, {u"dismissedImports"_s, QJsonArray()}}));
    const QByteArray text = testsupport::readFile(filePath);
    // Keys come out in alphabetical order, so the same list gives the same text each time.
    EXPECT_LT(text.indexOf("dismissedImports"), text.indexOf("profiles"));
    EXPECT_LT(text.indexOf("profiles"), text.indexOf("version"));
    // Three keys between two braces, one to a line, need at least four line breaks. Compact text
    // would have none.
    EXPECT_GE(text.count('\n'), 4);
}

TEST_F(ProfileStoreTest, SavedProfilesAndDismissalsLoadBackInOrder) {
    auto store = makeStore();
    Profile work = makeProfile(u"Work"_s);
    work.importedFrom = u"/somewhere"_s;
    // The names are deliberately out of alphabetical order, so a store that sorted them on saving
    // or loading would fail the comparison below.
    const QList<Profile> profiles{makeProfile(u"Zed"_s), work, makeProfile(u"Ann"_s)};
    QSignalSpy profilesChanged(store.get(), &ProfileStore::profilesChanged);
    QSignalSpy dismissedChanged(store.get(), &ProfileStore::dismissedImportsChanged);
    store->setProfiles(profiles);
    // Setting an equal value again must not signal, which is why each spy counts one after two
    // calls.
    store->setProfiles(profiles);
    store->setDismissedImports({u"/b"_s, u"~/a"_s});
    store->setDismissedImports({u"/b"_s, u"~/a"_s});
    EXPECT_EQ(profilesChanged.count(), 1);
    EXPECT_EQ(dismissedChanged.count(), 1);
    store->save();

    // Index 1 is Work, the profile with importedFrom set, so the optional field is checked in the
    // file as well as after loading.
    const QJsonObject saved = document().value(u"profiles"_s).toArray().at(1).toObject();
    EXPECT_EQ(saved, profileToJson(work));

    auto loaded = makeStore();
    EXPECT_EQ(loaded->profiles(), profiles);
    EXPECT_EQ(loaded->dismissedImports(), (QSet<QString>{u"/b"_s, u"~/a"_s}));
    EXPECT_TRUE(loaded->readAtLoad());
}

// A whole-number version other than 1 is accepted and unknown keys are passed over, so such a file
// is not treated as damaged. The two "/x" entries become one because dismissals are held as a set.
TEST_F(ProfileStoreTest, OtherVersionsLoadAndDuplicateDismissalsCollapse) {
    const Profile work = makeProfile(u"Work"_s);
    testsupport::writeFile(filePath, json::compactText(QJsonObject{
                                         {u"version"_s, 2},
                                         {u"profiles"_s, QJsonArray{profileToJson(work)}},
                                         {u"dismissedImports"_s, QJsonArray{u"/x"_s, u"/x"_s}},
                                         {u"future"_s, u"ignored"_s},
                                     }));
    auto store = makeStore();
    EXPECT_EQ(store->profiles(), QList<Profile>{work});
    EXPECT_EQ(store->dismissedImports(), QSet<QString>{u"/x"_s});
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(ProfileStoreTest, UnreadableDocumentsLeaveTheStoreEmpty) {
    QJsonObject badColour = profileToJson(makeProfile(u"Bad"_s));
    badColour.insert(u"color"_s, u"magenta"_s);
    // A valid profile goes into most of the documents, so that it is the one defect in each that
    // empties the store and not a lack of profiles.
    const QJsonArray good{profileToJson(makeProfile(u"Good"_s))};
    // Each document breaks one rule: not JSON, not an object, a missing key, a version that is
    // text or has a fraction, one bad profile beside a good one, or a dismissal that is not text.
    // One bad entry rejects the whole document. Loading just the good profile would let the next
    // save drop the other one.
    const QList<QByteArray> documents{
        "not json at all",
        "[]",
        json::compactText(QJsonObject{{u"version"_s, 1}, {u"profiles"_s, good}}),
        json::compactText(QJsonObject{{u"profiles"_s, good}, {u"dismissedImports"_s, QJsonArray()}}),
        json::compactText(
            QJsonObject{{u"version"_s, u"1"_s}, {u"profiles"_s, good}, {u"dismissedImports"_s, QJsonArray()}}),
        json::compactText(
            QJsonObject{{u"version"_s, 1.5}, {u"profiles"_s, good}, {u"dismissedImports"_s, QJsonArray()}}),
        json::compactText(QJsonObject{{u"version"_s, 1}, {u"dismissedImports"_s, QJsonArray()}}),
        json::compactText(QJsonObject{{u"version"_s, 1},
                                      {u"profiles"_s, QJsonArray{good.at(0), badColour}},
                                      {u"dismissedImports"_s, QJsonArray()}}),
        json::compactText(
            QJsonObject{{u"version"_s, 1}, {u"profiles"_s, good}, {u"dismissedImports"_s, QJsonArray{3}}}),
    };
    // Neither a missing file nor one that cannot be read is a list read from the file: no profile is proven gone.
    EXPECT_FALSE(makeStore()->readAtLoad());
    // A missing file still counts as holding the user's list, as there is nothing an empty list
    // could hide. Only a file that exists but can't be read turns this false, as the loop below
    // checks.
    EXPECT_TRUE(makeStore()->holdsUsersList());
    for (const QByteArray& text : documents) {
        testsupport::writeFile(filePath, text);
        auto store = makeStore();
        EXPECT_FALSE(store->readAtLoad());
        EXPECT_FALSE(store->holdsUsersList());
        EXPECT_TRUE(store->profiles().isEmpty()) << text.constData();
        EXPECT_TRUE(store->dismissedImports().isEmpty()) << text.constData();
        EXPECT_EQ(testsupport::readFile(filePath), text) << "loading alone changes nothing";
    }
}

TEST_F(ProfileStoreTest, AnUnreadableFileIsSetAsideBeforeTheFirstWrite) {
    testsupport::writeFile(filePath, "{ damaged");
    auto store = makeStore();
    ASSERT_TRUE(store->profiles().isEmpty());

    const Profile work = makeProfile(u"Work"_s);
    // Setting the list leaves the damaged file where it is. The move happens in save(), just
    // before the new document is written.
    store->setProfiles({work});
    store->save();
    const QString aside = u"profiles.json.unreadable-"_s + stamp();
    EXPECT_EQ(asideFiles(), QStringList{aside});
    EXPECT_EQ(testsupport::readFile(dataFolder + u"/"_s + aside), "{ damaged");
    EXPECT_EQ(files::mode(dataFolder + u"/"_s + aside), 0600u);
    EXPECT_EQ(store->takeKeptFiles(), (QList<ProfileStore::KeptFile>{
                                          {dataFolder + u"/"_s + aside, ProfileStore::KeptFile::Reason::unreadable}}));
    EXPECT_EQ(document().value(u"profiles"_s).toArray().size(), 1);

    // Only the file found at load is set aside, once.
    store->save();
    EXPECT_EQ(asideFiles().size(), 1);

    // Another damaged file in the same second never replaces the earlier one.
    testsupport::writeFile(filePath, "{ damaged again");
    auto second = makeStore();
    // replaceAll must set a damaged file aside just as save() does. The clock still gives the same
    // stamp, so the name is taken and "-2" is added.
    second->replaceAll({}, {});
    EXPECT_EQ(asideFiles(), (QStringList{aside, aside + u"-2"_s}));
    EXPECT_EQ(testsupport::readFile(dataFolder + u"/"_s + aside), "{ damaged");
    EXPECT_EQ(testsupport::readFile(dataFolder + u"/"_s + aside + u"-2"_s), "{ damaged again");
    // The two save() calls count. The replaceAll on the second store does not.
    EXPECT_EQ(recorder.localChanges, 2);
}

// Saving is not left off for the session when the file cannot be moved aside: it is copied aside instead.
TEST_F(ProfileStoreTest, AnUnreadableFileThatCannotBeMovedIsCopiedAside) {
    testsupport::writeFile(filePath, "{ damaged");
    // Stands in for the system's rename and fails each call with EIO, so the store has to take its
    // copying path. The new list must still reach profiles.json afterwards.
    files::detail::setNoReplaceRename([](const QByteArray&, const QByteArray&) {
        errno = EIO;
        return -1;
    });
    auto store = makeStore();
    store->setProfiles({makeProfile(u"Work"_s)});
    store->save();
    // The hook is not part of the fixture and would outlast this test, so it is cleared before any
    // check.
    files::detail::setNoReplaceRename({});

    EXPECT_EQ(asideFiles(), QStringList{u"profiles.json.unreadable-"_s + stamp()});
    EXPECT_EQ(testsupport::readFile(dataFolder + u"/profiles.json.unreadable-"_s + stamp()), "{ damaged");
    EXPECT_EQ(document().value(u"profiles"_s).toArray().size(), 1);
}

// Profile variables often hold access tokens.
TEST_F(ProfileStoreTest, TheFileAndItsFolderAreForTheirOwnerOnly) {
    auto store = makeStore();
    store->save();
    EXPECT_EQ(files::mode(filePath), 0600u);
    EXPECT_EQ(files::mode(dataFolder), 0700u);
    // Loosens both modes by hand: a save has to tighten a file and folder that already exist, not
    // just set the mode on ones it creates.
    files::setMode(filePath, 0644);
    files::setMode(dataFolder, 0755);
    store->save();
    EXPECT_EQ(files::mode(filePath), 0600u);
    EXPECT_EQ(files::mode(dataFolder), 0700u);
}

TEST_F(ProfileStoreTest, AFileThatCannotBeOpenedIsSetAsideToo) {
    // A folder stands where the file should be, so opening it for reading fails. It has to be
    // moved whole, contents included, before a file can take its name.
    testsupport::makeFolder(filePath);
    testsupport::writeFile(filePath + u"/inside"_s, "kept");
    auto store = makeStore();
    store->save();
    const QString aside = dataFolder + u"/profiles.json.unreadable-"_s + stamp();
    EXPECT_EQ(testsupport::readFile(aside + u"/inside"_s), "kept");
    EXPECT_EQ(document().value(u"version"_s).toInt(), 1);
}

// A file-sync tool or the user's editor writes profiles.json while the app runs, by replacing it or in place.
TEST_F(ProfileStoreTest, AFileAnotherProgramWroteAfterTheLoadIsSetAsideBeforeTheNextWrite) {
    // The first script puts a new file under the name, the second keeps the same file and changes
    // its contents. A check that relied on the file's identity would miss the second.
    const struct {
        const char* name;
        const char* script;
    } writers[]{
        {"replaced", R"(printf %s "$1" > "$2.tmp" && mv "$2.tmp" "$2")"},
        {"rewritten in place", R"(printf %s "$1" > "$2")"},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        // Each round starts without a data folder. The clock has not moved, so a copy left by the
        // first round would hold the name that the second one expects.
        QDir(dataFolder).removeRecursively();
        auto first = makeStore();
        first->setProfiles({makeProfile(u"Mine"_s)});
        first->save();
        const QByteArray saved = testsupport::readFile(filePath);
        auto store = makeStore();
        ASSERT_EQ(store->profiles().size(), 1);

        // Replaces the word wherever it stands in the text, inside longer strings too. The result
        // is still valid JSON, so it is set aside for having changed since the load and not for
        // being unreadable.
        QByteArray theirs = saved;
        theirs.replace("Mine", "Theirs");
        // The arguments after the script become $0, $1 and $2: "sh", the new text and the path.
        // printf %s adds no newline, so the file can be compared with theirs byte for byte.
        ASSERT_EQ(QProcess::execute(u"/bin/sh"_s, {u"-c"_s, QString::fromLatin1(writer.script), u"sh"_s,
                                                   QString::fromUtf8(theirs), filePath}),
                  0);
        store->setProfiles({makeProfile(u"Mine"_s), makeProfile(u"Second"_s)});
        store->save();
        const QString aside = dataFolder + u"/profiles.json.changed-"_s + stamp();
        EXPECT_EQ(testsupport::readFile(aside), theirs);
        EXPECT_EQ(document().value(u"profiles"_s).toArray().size(), 2);

        // What the store wrote itself is no change: later saves set nothing more aside.
        store->save();
        store->replaceAll({}, {});
        // Here mid() cuts off the folder and its slash, leaving the bare name that entryList
        // returns.
        EXPECT_EQ(QDir(dataFolder).entryList({u"profiles.json.*"_s}, QDir::Files),
                  QStringList{aside.mid(dataFolder.size() + 1)});
    }
}

// A backup or sync tool that only touches the file, or writes the same bytes again, while the user types notes: the
// file holds what the store wrote, so nothing is kept aside. A real change by another program is kept once, for the
// owner only, and the user is told of it once.
TEST_F(ProfileStoreTest, OnlyBytesAnotherProgramChangedAreKeptAside) {
    auto store = makeStore();
    Profile mine = makeProfile(u"Mine"_s);
    store->setProfiles({mine});
    store->save();
    QSignalSpy kept(store.get(), &ProfileStore::keptFilesChanged);
    const QStringList changedFiles{u"profiles.json.changed-*"_s};

    for (int keystroke = 1; keystroke <= 20; ++keystroke) {
        // Uses the real time and not the fixture's clock, and a later offset in each round, so the
        // file's time differs from the one the last write left.
        const QDateTime touched = QDateTime::currentDateTime().addSecs(keystroke);
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(touched, QFileDevice::FileModificationTime));
        file.close();
        // True in rounds 5, 10, 15 and 20. The old file is removed first because QFile::rename
        // does not overwrite an existing one.
        if (keystroke % 5 == 0) {
            // The same bytes again, through a file of its own.
            const QByteArray same = testsupport::readFile(filePath);
            testsupport::writeFile(filePath + u".tmp"_s, same);
            ASSERT_TRUE(QFile::remove(filePath));
            ASSERT_TRUE(QFile::rename(filePath + u".tmp"_s, filePath));
        }
        mine.notes += u'n';
        store->update(mine);
    }
    EXPECT_EQ(QDir(dataFolder).entryList(changedFiles, QDir::Files), QStringList());
    EXPECT_EQ(kept.count(), 0);
    // One "n" per round shows that all 20 updates reached the file. Without this, a store that had
    // quietly stopped writing would also pass the two checks above.
    EXPECT_EQ(document().value(u"profiles"_s).toArray().at(0).toObject().value(u"notes"_s).toString(),
              QString(20, u'n'));

    QByteArray theirs = testsupport::readFile(filePath);
    // The quotes limit the change to a string that is exactly Mine, leaving longer strings that
    // contain the word alone.
    theirs.replace("\"Mine\"", "\"Theirs\"");
    testsupport::writeFile(filePath, theirs);
    // Makes the other program's file readable by others, so the 0600 checked below must come from
    // the store and not from the file it kept.
    files::setMode(filePath, 0644);
    mine.notes += u'n';
    store->update(mine);
    // The second update finds the store's own bytes in the file, so it must neither keep another
    // copy nor signal again.
    store->update(mine);
    const QStringList aside = QDir(dataFolder).entryList(changedFiles, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    const QString path = dataFolder + u'/' + aside.first();
    EXPECT_EQ(testsupport::readFile(path), theirs);
    EXPECT_EQ(files::mode(path), 0600u);
    EXPECT_EQ(kept.count(), 1);
    const QList<ProfileStore::KeptFile> told{{path, ProfileStore::KeptFile::Reason::changed}};
    EXPECT_EQ(store->takeKeptFiles(), told);
    // Taking the list empties it, so each kept file is reported to the user once.
    EXPECT_TRUE(store->takeKeptFiles().isEmpty());
}

// The disk fills (or the app is killed) between keeping another program's version aside and writing the new list:
// profiles.json still holds that version, a copy of it is kept, and the store says the list was not saved. The next
// save that goes through replaces it without keeping it twice.
TEST_F(ProfileStoreTest, ASaveThatFailsAfterKeepingTheFileLeavesTheFileAsItWas) {
    const struct {
        const char* name;
        bool unreadable;
    } rows[]{{"changed by another program", false}, {"unreadable at load", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(dataFolder).removeRecursively();
        QByteArray theirs;
        std::unique_ptr<ProfileStore> store;
        if (row.unreadable) {
            theirs = "{ \"profiles\": [ damaged";
            testsupport::writeFile(filePath, theirs);
            store = makeStore();
        } else {
            store = makeStore();
            store->setProfiles({makeProfile(u"Mine"_s)});
            store->save();
            theirs = testsupport::readFile(filePath);
            // The new name has the same length as the old one, so the file's size does not give
            // the change away.
            theirs.replace("\"Mine\"", "\"Them\"");
            testsupport::writeFile(filePath, theirs);
        }
        const QString reason = row.unreadable ? u"unreadable"_s : u"changed"_s;
        const QString aside = filePath + u'.' + reason + u'-' + stamp();
        Profile big = makeProfile(u"Big"_s);
        big.notes = QString(4000, u'n');
        store->setProfiles({big});
        {
            // The limit lets the other version be copied but stops the new document, whose notes
            // alone take 4000 bytes. The damaged text is 23 bytes long, so there the limit is
            // 1500. It covers only this block, so the checks and the second save run without it.
            const testsupport::FileSizeLimit limit(std::max<rlim_t>(theirs.size(), 1500));
            store->save();
        }
        EXPECT_EQ(testsupport::readFile(filePath), theirs);
        EXPECT_EQ(testsupport::readFile(aside), theirs);
        // The failed save belongs to the report of the kept file: saveError carries the system's
        // reason, so the user can be told both things together.
        const QList<ProfileStore::KeptFile> told = store->takeKeptFiles();
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].path, aside);
        EXPECT_EQ(told[0].reason, row.unreadable ? ProfileStore::KeptFile::Reason::unreadable
                                                 : ProfileStore::KeptFile::Reason::changed);
        EXPECT_TRUE(told[0].saveError.contains(u"File too large"_s)) << told[0].saveError.toStdString();

        store->save();
        EXPECT_EQ(document().value(u"profiles"_s).toArray().at(0).toObject().value(u"notes"_s).toString(), big.notes);
        // Still the one copy from the failed save. The store has to remember that these bytes are
        // already kept, or the retry would add a "-2" file.
        EXPECT_EQ(QDir(dataFolder).entryList({u"profiles.json.*"_s}, QDir::Files),
                  QStringList{aside.mid(dataFolder.size() + 1)});
        EXPECT_TRUE(store->takeKeptFiles().isEmpty());
    }
}

// profiles.json left by a run as another user (root after a sudo, simulated by a mode no one may read): the new list
// is saved once the file is moved aside, and is there at the next start; where the folder takes no rename either,
// nothing is written over the file and the save says why.
TEST_F(ProfileStoreTest, AFileNoOneMayReadIsMovedAsideOrTheSaveSaysWhy) {
    for (const bool folderWritable : {true, false}) {
        SCOPED_TRACE(folderWritable ? "folder writable" : "folder read-only");
        QDir(dataFolder).removeRecursively();
        // The content is harmless and never gets parsed: it is the mode set next that makes the
        // file unreadable.
        testsupport::writeFile(filePath, "{ \"version\": 1, \"profiles\": [] }");
        files::setMode(filePath, 0);
        if (!folderWritable)
            files::setMode(dataFolder, 0555);
        // Root may read and rename regardless of mode bits, so the store has to run without those
        // rights. An ASSERT that fails in here leaves only the lambda, so the modes below are
        // still put back.
        testsupport::runUnprivileged([&] {
            auto store = makeStore();
            ASSERT_FALSE(store->holdsUsersList());
            const Profile fresh = makeProfile(u"Fresh"_s);
            store->setProfiles({fresh});
            const std::optional<ProfileStore::SaveFailure> failure = store->save();
            if (folderWritable) {
                EXPECT_FALSE(failure) << failure->reason.toStdString();
                // Once the unreadable file is out of the way and the new list is written, the
                // store again stands for what is on disk.
                EXPECT_TRUE(store->holdsUsersList());
                EXPECT_EQ(makeStore()->profiles(), QList<Profile>{fresh});
                const QList<ProfileStore::KeptFile> kept = store->takeKeptFiles();
                ASSERT_EQ(kept.size(), 1);
                EXPECT_EQ(kept[0].path, filePath + u".unreadable-"_s + stamp());
            } else {
                ASSERT_TRUE(failure);
                // This cause differs from write: the save stopped because the old file could not
                // be kept, before anything was written over it.
                EXPECT_EQ(failure->cause, ProfileStore::SaveFailure::Cause::keepUnreadable);
                EXPECT_TRUE(failure->reason.contains(u"Permission denied"_s)) << failure->reason.toStdString();
                EXPECT_FALSE(store->holdsUsersList());
                EXPECT_TRUE(store->takeKeptFiles().isEmpty());
            }
        });
        // Gives the folder its write permission back, without which a later removal of its
        // contents would fail.
        files::setMode(dataFolder, 0700);
        if (!folderWritable) {
            // Mode 0 shows the store did not change the file's permissions either. They are opened
            // here only to compare the bytes.
            EXPECT_EQ(files::mode(filePath), 0u);
            files::setMode(filePath, 0600);
            EXPECT_EQ(testsupport::readFile(filePath), "{ \"version\": 1, \"profiles\": [] }");
        }
    }
}

// profiles.json is a link into the user's dotfiles, whose target another program changed (a pull of the
// repository): the version kept aside holds the target's bytes, not a second link to what the save then writes.
TEST_F(ProfileStoreTest, ALinkedFileKeepsTheOtherProgramsBytes) {
    const QString target = home() + u"/dotfiles/profiles.json"_s;
    // The first store works on the target's path, so nothing has made the data folder that the
    // link goes into.
    testsupport::makeFolder(dataFolder);
    {
        auto first = makeStore(target);
        first->setProfiles({makeProfile(u"Mine"_s)});
        first->save();
    }
    ASSERT_TRUE(QFile::link(target, filePath));
    auto store = makeStore();
    ASSERT_EQ(store->profiles().size(), 1);
    QByteArray theirs = testsupport::readFile(target);
    theirs.replace("\"Mine\"", "\"Pulled\"");
    testsupport::writeFile(target, theirs);

    store->setProfiles({makeProfile(u"Mine"_s), makeProfile(u"Second"_s)});
    // save() returns a failure or nothing, so false here means the save went through.
    EXPECT_FALSE(store->save());
    const QString aside = filePath + u".changed-"_s + stamp();
    // Renaming would have moved the link itself, and what it points to would no longer be the
    // pulled version after the save. The copy therefore has to be a plain file.
    EXPECT_FALSE(QFileInfo(aside).isSymLink());
    EXPECT_EQ(testsupport::readFile(aside), theirs);
    EXPECT_EQ(document().value(u"profiles"_s).toArray().size(), 2);
}

TEST_F(ProfileStoreTest, UpdateReplacesInPlaceAndIgnoresUnknownIds) {
    auto store = makeStore();
    const Profile a = makeProfile(u"A"_s), b = makeProfile(u"B"_s), c = makeProfile(u"C"_s);
    store->setProfiles({a, b, c});
    QSignalSpy changed(store.get(), &ProfileStore::profilesChanged);

    // An unknown id does nothing at all: no signal, no local change and no file. The setProfiles
    // call above has not written one either.
    store->update(makeProfile(u"Stranger"_s));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(recorder.localChanges, 0);
    EXPECT_FALSE(files::exists(filePath));

    Profile renamed = *store->profile(b.id);
    renamed.name = u"B2"_s;
    store->update(renamed);
    EXPECT_EQ(store->profiles(), (QList<Profile>{a, renamed, c}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(recorder.localChanges, 1);
    // No save() was called, so finding the new name in a second store shows that update writes by
    // itself.
    EXPECT_EQ(makeStore()->profiles(), (QList<Profile>{a, renamed, c}));

    // An unchanged value is still saved, without a change signal.
    store->update(renamed);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(recorder.localChanges, 2);
    EXPECT_EQ(store->profile(QUuid::createUuid()), std::nullopt);
}

TEST_F(ProfileStoreTest, RemoveTakesEveryCopyAndAlwaysSaves) {
    auto store = makeStore();
    const Profile a = makeProfile(u"A"_s), b = makeProfile(u"B"_s);
    Profile twin = makeProfile(u"Twin"_s);
    // Two profiles with one id can stand in the list, and remove must take both. Stopping at the
    // first match would leave the twin behind.
    twin.id = a.id;
    store->setProfiles({a, b, twin});
    store->remove(a.id);
    EXPECT_EQ(store->profiles(), QList<Profile>{b});
    EXPECT_EQ(recorder.localChanges, 1);
    // The removal is kept with the list, for sync to carry to the other machines.
    const RemovedProfiles removed{{a.id, double(clock.now().toSecsSinceEpoch())}};
    EXPECT_EQ(store->removedProfiles(), removed);
    EXPECT_EQ(makeStore()->removedProfiles(), removed);

    // With the file gone, its return shows that removing an unknown id still writes and still
    // notes a local change, though the list is the same and no signal is sent.
    QFile::remove(filePath);
    QSignalSpy changed(store.get(), &ProfileStore::profilesChanged);
    store->remove(QUuid::createUuid());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(recorder.localChanges, 2);
    EXPECT_TRUE(files::exists(filePath));
}

TEST_F(ProfileStoreTest, ReplaceAllWritesWithoutNotingALocalChange) {
    // Needed here because replaceAll, unlike save(), does not make the folder, as the end of this
    // test shows.
    testsupport::makeFolder(dataFolder);
    auto store = makeStore();
    QSignalSpy changed(store.get(), &ProfileStore::profilesChanged);
    const QList<Profile> remote{makeProfile(u"Remote"_s), makeProfile(u"Other"_s)};
    store->replaceAll(remote, {});
    EXPECT_EQ(changed.count(), 1);
    // A list put in by replaceAll is not counted as the user's own change, unlike one written by
    // save(), update or remove.
    EXPECT_EQ(recorder.localChanges, 0);
    EXPECT_EQ(makeStore()->profiles(), remote);

    // It does not create the data folder.
    QDir(dataFolder).removeRecursively();
    store->replaceAll({}, {});
    EXPECT_FALSE(files::exists(dataFolder));
}

TEST_F(ProfileStoreTest, SaveNotesALocalChangeEvenWhenTheWriteFails) {
    testsupport::writeFile(home() + u"/a-file"_s, "in the way");
    // A plain file sits where a parent folder would have to be, so the folder can't be made and
    // the write must fail, whatever rights the test runs with.
    const QString impossible = home() + u"/a-file/Quorvel/profiles.json"_s;
    auto store = makeStore(impossible);
    store->setProfiles({makeProfile(u"Work"_s)});
    QSignalSpy failed(store.get(), &ProfileStore::saveFailed);
    const std::optional<ProfileStore::SaveFailure> failure = store->save();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->cause, ProfileStore::SaveFailure::Cause::write);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(store->lastSaveFailure(), failure);
    EXPECT_EQ(ProfileStore::describe(*failure),
              u"The profiles shown here couldn't be saved (%1). profiles.json is as it was."_s.arg(failure->reason));
    EXPECT_EQ(recorder.localChanges, 1);
    // The list stays in memory after the failure, so a later save can try again.
    EXPECT_EQ(store->profiles().size(), 1);
    EXPECT_EQ(testsupport::readFile(home() + u"/a-file"_s), "in the way");
}

TEST_F(ProfileStoreTest, ProfileMatchingTakesShortIdsAndNamesIgnoringCase) {
    auto store = makeStore();
    Profile a = makeProfile(u"Alpha"_s);
    // Sets the first eight digits of this id to the same text as the next profile's name, so one
    // key fits both.
    a.id = QUuid(u"3F2A9C1B-1111-4222-8333-444444444444"_s);
    const Profile b = makeProfile(u"3F2A9C1B"_s);
    const Profile work = makeProfile(u"Work"_s);
    const Profile strasse = makeProfile(u"Straße"_s);
    const Profile empty = makeProfile(QString());
    store->setProfiles({a, b, work, strasse, empty});

    // The shared key finds the profile by its id, in either letter case, while the full id matches
    // nothing. STRASSE finds Straße, which needs case folding (ß becomes ss) and not plain
    // lower-casing. A part of a name is no match, and an empty key finds the profile whose name is
    // empty.
    const QList<std::pair<QString, std::optional<QUuid>>> cases{
        {u"3F2A9C1B"_s, a.id},    {u"3f2a9c1b"_s, a.id}, {u"3F2A9C1B-1111-4222-8333-444444444444"_s, std::nullopt},
        {u"work"_s, work.id},     {u"WORK"_s, work.id},  {u"STRASSE"_s, strasse.id},
        {u"wor"_s, std::nullopt}, {QString(), empty.id},
    };
    for (const auto& [key, expected] : cases) {
        const std::optional<Profile> found = store->profileMatching(key);
        EXPECT_EQ(found ? std::optional<QUuid>(found->id) : std::nullopt, expected) << key.toStdString();
    }
}

TEST_F(ProfileStoreTest, FolderConflictsAreFoundAfterNormalisation) {
    auto store = makeStore();
    const QString h = home();
    testsupport::makeFolder(h + u"/.claude"_s);
    testsupport::makeFolder(h + u"/data/work"_s);
    testsupport::makeLink(h + u"/data/work"_s, h + u"/shortcut"_s);
    const Profile tilde = makeProfile(u"Tilde"_s, h + u"/t/desktop"_s, u"~/.claude"_s);
    const Profile work = makeProfile(u"Work"_s, h + u"/data/work"_s, h + u"/data/work-code"_s);
    const Profile cafe = makeProfile(u"Café"_s, h + u"/café"_s, h + u"/cafe-code"_s);
    store->setProfiles({tilde, work, cafe});

    const auto message = [](const QString& name) {
        return std::optional<QString>(u"“"_s + name +
                                      u"” already uses one of these folders. Profiles must never share storage."_s);
    };
    // "~" and the absolute path meet in either role.
    EXPECT_EQ(store->folderConflict(h + u"/.claude/"_s, h + u"/new/code"_s), message(u"Tilde"_s));
    // The same folder is now offered for code, with "/./" in the path, where the check before it
    // had a trailing slash and offered it for the desktop.
    EXPECT_EQ(store->folderConflict(h + u"/new/desktop"_s, h + u"/./.claude"_s), message(u"Tilde"_s));
    // Through a symbolic link, and through "..".
    EXPECT_EQ(store->folderConflict(h + u"/shortcut"_s, h + u"/new/code"_s), message(u"Work"_s));
    // The link has to be followed before ".." is applied: shortcut leads to data/work, whose
    // parent is data, giving data/work-code. Cutting the text first would give work-code directly
    // under home and miss the conflict.
    EXPECT_EQ(store->folderConflict(h + u"/new/desktop"_s, h + u"/shortcut/../work-code"_s), message(u"Work"_s));
    // The folder data/x does not exist, so ".." must also be resolved where the disk can't help.
    EXPECT_EQ(store->folderConflict(h + u"/new/desktop"_s, h + u"/data/x/../work-code"_s), message(u"Work"_s));
    // Letter case counts; Unicode-equivalent spellings do not.
    EXPECT_EQ(store->folderConflict(h + u"/data/Work"_s, h + u"/new/code"_s), std::nullopt);
    // Here é is written as e followed by a combining accent, while the stored path uses the single
    // character.
    EXPECT_EQ(store->folderConflict(h + u"/cafe\u0301"_s, h + u"/new/code"_s), message(u"Café"_s));
    // Nesting is not a conflict here.
    EXPECT_EQ(store->folderConflict(h + u"/data/work/inner"_s, h + u"/new/code"_s), std::nullopt);
    // A profile never conflicts with itself when it is excluded.
    EXPECT_EQ(store->folderConflict(work.desktopDir, work.codeDir, work.id), std::nullopt);
    EXPECT_EQ(store->folderConflict(work.desktopDir, work.codeDir), message(u"Work"_s));
    // The exclusion covers Work alone, so Tilde's folder is still found.
    EXPECT_EQ(store->folderConflict(work.desktopDir, tilde.codeDir, work.id), message(u"Tilde"_s));
}

// Stored profiles keep their folders' names even when the folders are gone from disk (deleted outside the app), and
// whichever way a stored path is written.
TEST_F(ProfileStoreTest, NewFoldersSkipWhateverExistsOnDiskOrAProfileNames) {
    auto store = makeStore();
    testsupport::makeFolder(profilesRoot);
    testsupport::makeLink(profilesRoot, home() + u"/root-link"_s);
    // None of these profiles' folders are made, so only the stored paths can reserve the names.
    // Linked reaches the profiles root through a link, and Half has just its code folder there.
    // Either one is enough to take the name.
    store->setProfiles(
        {makeProfile(u"Client"_s, profilesRoot + u"/client/desktop"_s, profilesRoot + u"/client/code"_s),
         makeProfile(u"Linked"_s, home() + u"/root-link/linked/desktop"_s, home() + u"/elsewhere/code"_s),
         makeProfile(u"Half"_s, home() + u"/elsewhere/desktop"_s, profilesRoot + u"/half/code"_s)});
    testsupport::makeFolder(profilesRoot + u"/work"_s);
    testsupport::makeFolder(profilesRoot + u"/work-2"_s);
    testsupport::writeFile(profilesRoot + u"/notes"_s);
    // A link to nowhere still occupies its name, though a check that follows links would report
    // that nothing is there.
    testsupport::makeLink(u"/nowhere"_s, profilesRoot + u"/dangling"_s);

    struct Case {
        QString name;
        QString base;
    };
    // Names become lower case with spaces turned into hyphens, and accented letters stay. Work
    // finds work and work-2 on disk and so gets work-3. A name with nothing usable left, such as
    // "---", falls back to profile.
    const QList<Case> cases{
        {u"Work"_s, u"work-3"_s},       {u"Notes"_s, u"notes-2"_s},   {u"Dangling"_s, u"dangling-2"_s},
        {u"Client"_s, u"client-2"_s},   {u"Linked"_s, u"linked-2"_s}, {u"Half"_s, u"half-2"_s},
        {u"Été 2025"_s, u"été-2025"_s}, {u"---"_s, u"profile"_s},
    };
    for (const Case& c : cases) {
        const ProfileStore::Folders folders = store->newFolders(c.name);
        EXPECT_EQ(folders.desktopDir, profilesRoot + u"/"_s + c.base + u"/desktop"_s) << c.name.toStdString();
        EXPECT_EQ(folders.codeDir, profilesRoot + u"/"_s + c.base + u"/code"_s) << c.name.toStdString();
    }
    // newFolders only proposes paths and creates nothing, so a name stays free until its folder
    // exists or a stored profile uses it.
    EXPECT_FALSE(files::exists(profilesRoot + u"/work-3"_s));
    testsupport::makeFolder(profilesRoot + u"/profile"_s);
    EXPECT_EQ(store->newFolders(QString()).desktopDir, profilesRoot + u"/profile-2/desktop"_s);
}

TEST_F(ProfileStoreTest, NewFoldersForAVeryLongNameCanBeMade) {
    auto store = makeStore();
    const QString name = QString(300, u'日');
    // The character takes three bytes in UTF-8, so 79 of them make 237 bytes and "-2" brings that
    // to 239, below the 255 bytes that common file systems allow for one name. All 300 would need
    // 900.
    const QString slug = QString(79, u'日');
    // Takes the shortened name, so that the suffix has to fit as well.
    testsupport::makeFolder(profilesRoot + u'/' + slug);
    const ProfileStore::Folders folders = store->newFolders(name);
    EXPECT_EQ(folders.desktopDir, profilesRoot + u'/' + slug + u"-2/desktop"_s);
    EXPECT_NO_THROW(files::createFolders(folders.desktopDir));
    EXPECT_NO_THROW(files::createFolders(folders.codeDir));
}

// Does not use the fixture, because the shared store takes its path from app_paths. The body after
// the early return runs in a process of its own, so no other test can have made the shared store
// first.
TEST(ProfileStoreShared, UsesTheAppsProfileFile) {
    if (testsupport::ranInOwnProcess())
        return;
    const Profile work = makeProfile(u"Work"_s);
    // Has to come before the first call to shared(), since a store reads its file when it is made.
    testsupport::writeFile(paths::profilesFileURL(),
                           json::compactText(QJsonObject{{u"version"_s, 1},
                                                         {u"profiles"_s, QJsonArray{profileToJson(work)}},
                                                         {u"dismissedImports"_s, QJsonArray()}}));
    EXPECT_EQ(ProfileStore::shared().filePath(), paths::profilesFileURL());
    EXPECT_EQ(ProfileStore::shared().profiles(), QList<Profile>{work});
    EXPECT_EQ(ProfileStore::shared().newFolders(u"Work"_s).desktopDir, paths::profilesRootURL() + u"/work/desktop"_s);
}

} // namespace
