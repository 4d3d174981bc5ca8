/*
 * Checks the operations that work on whole sets of profile data: replacing, copying sessions,
 * duplicating, importing and making an empty profile. A copying operation is started with a
 * context object and callbacks, does its work through a CopyRunner and answers into a Reply, which
 * the test waits for before it looks at the folders, the store and the progress titles. To make a
 * copy fail or pause, tests give a second runner their own copy function, cap the size of files or
 * take away write permission. They then check that the profile's old data is back in its place and
 * that no stray folder remains.
 */
#include "platform/data_copy.h"
#include "platform/file_ops.h"
#include "platform/json.h"
#include "profiles/app_paths.h"
#include "profiles/data/profile_data.h"

#include "data_fixture.h"
#include "file_size_limit.h"
#include "hang_deadline.h"
#include "unprivileged_run.h"

#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::readFile;
using testsupport::Reply;
using testsupport::writeFile;

namespace {

// An operation a test runs in turn with others, named for the messages.
struct Operation {
    const char* what;
    // Starts the operation and ties its callbacks to the given Reply; waiting is left to the
    // caller. The lambdas capture locals of the test by reference, so an Operation must not
    // outlive the test body.
    std::function<void(Reply&)> start;
};

// The tests run on this pair of runner and ProfileData, built on the fixture's store, progress and
// clock, unless they make their own. The order of the members matters: they are built from top to
// bottom, and data takes runner.
class ProfileDataTest : public testsupport::DataFixture {
protected:
    // Made without a copy function, so it copies with its own. Tests that need a failing or slow
    // copy make another runner on the same progress object.
    CopyRunner runner{progress};
    ProfileData data{store, runner, clock};

    // The titles the progress object showed, in order.
    QStringList titles;
    void SetUp() override {
        // A finished run leaves two entries, its title and then an empty string for idle. An empty
        // list therefore means that no copy was ever announced.
        QObject::connect(&progress, &CopyProgress::titleChanged, &context, [this] { titles.append(progress.title()); });
    }

    QStringList backupsIn(const QString& folder) const {
        // System makes the listing include links that lead nowhere, which Qt otherwise leaves out,
        // so a moved link can't go unnoticed. Sorting by name lets a test compare the whole list.
        return QDir(folder).entryList({u"*.backup-*"_s}, QDir::AllEntries | QDir::System, QDir::Name);
    }
};

// Replacing

TEST_F(ProfileDataTest, ReplaceRefusesFoldersThatDoNotLieInsideTheProfilesFolder) {
    const ImportCandidate source = makeCandidate(u"Claude"_s, home() + u"/new/desktop"_s, home() + u"/new/code"_s);
    struct Case {
        const char* what;
        QString desktopDir;
        QString codeDir;
    };
    // The sibling folder begins with the same characters as the profiles folder, so comparing
    // plain text would let it in; the last path does begin with the profiles folder and leaves it
    // only through its "..". In the last two cases the Code folder does lie inside, so one folder
    // outside must be enough to refuse.
    const Case cases[] = {
        {"Claude's own folders, used in place", home() + u"/Library/Application Support/Claude"_s,
         home() + u"/.claude"_s},
        {"a sibling whose name begins like the profiles folder", profilesRoot + u"-old/x/desktop"_s,
         profilesRoot + u"-old/x/code"_s},
        {"the profiles folder itself", profilesRoot, profilesRoot + u"/work/code"_s},
        {"a way out of the profiles folder", profilesRoot + u"/../../Claude"_s, profilesRoot + u"/work/code"_s},
    };
    for (const Case& c : cases) {
        // Built by hand and not added to the store, because addProfile puts its folders inside the
        // profiles folder.
        Profile profile;
        profile.id = QUuid::createUuid();
        profile.name = u"Work"_s;
        profile.desktopDir = c.desktopDir;
        profile.codeDir = c.codeDir;
        writeFile(c.desktopDir + u"/Local State"_s, "keep");
        writeFile(c.codeDir + u"/settings.json"_s, "keep");

        Reply reply;
        data.replaceProfileData(profile, source, &context, reply.done(), reply.failed());
        ASSERT_TRUE(reply.wait()) << c.what;
        ASSERT_TRUE(reply.error) << c.what;
        EXPECT_EQ(reply.error->code(), 5) << c.what;
        EXPECT_EQ(reply.error->message(), u"“Work” uses the original folders in place, so there is nothing to re-copy. "
                                          u"Create a new profile with Copy instead."_s);
        EXPECT_EQ(readFile(c.desktopDir + u"/Local State"_s), "keep") << c.what;
        EXPECT_EQ(readFile(c.codeDir + u"/settings.json"_s), "keep") << c.what;
        EXPECT_TRUE(backupsIn(QFileInfo(files::normalizePath(c.desktopDir)).path()).isEmpty()) << c.what;
    }
    // No title at all: the refusals came before any copy was announced.
    EXPECT_TRUE(titles.isEmpty());
}

TEST_F(ProfileDataTest, ReplaceRefusesASourceThatIsTheProfilesOwnFolder) {
    const Profile profile = addProfile(u"Work"_s, u"work"_s);
    // The first path is the folder led to, the second is the link. The source's path now differs
    // from the profile's in every way but where it ends up, so comparing text is not enough. Going
    // on would move the folder aside and leave the link leading nowhere, with nothing to copy
    // from.
    testsupport::makeLink(profile.codeDir, home() + u"/linked-code"_s);
    // The Desktop folder named here isn't made by this test, yet the error expected is the one
    // about the profile's own folder.
    const ImportCandidate source{u"Linked"_s, home() + u"/elsewhere/desktop"_s, home() + u"/linked-code"_s};

    Reply reply;
    data.replaceProfileData(profile, source, &context, reply.done(), reply.failed());
    ASSERT_TRUE(reply.wait());
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->code(), 6);
    EXPECT_EQ(reply.error->message(), u"That is this profile's own folder."_s);
    EXPECT_EQ(readFile(profile.codeDir + u"/settings.json"_s), "Work code");
    EXPECT_TRUE(backupsIn(profilesRoot + u"/work"_s).isEmpty());
}

TEST_F(ProfileDataTest, ReplaceRefusesASourceWhoseFolderHasGoneAndLeavesTheProfileAsItWas) {
    const Profile profile = addProfile(u"Work"_s, u"work"_s);
    const ImportCandidate source =
        makeCandidate(u"Claude-Team"_s, home() + u"/team/desktop"_s, home() + u"/team/code"_s);
    // Just the Desktop half of the source goes. One missing folder must be enough to refuse, and
    // it has to be noticed before anything of the profile is moved aside.
    files::removeWholeItem(source.desktopDir);

    Reply reply;
    data.replaceProfileData(profile, source, &context, reply.done(), reply.failed());
    ASSERT_TRUE(reply.wait());
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->message(), u"“Claude-Team” can't replace the data of “Work”: its folder ~/team/desktop no "
                                      u"longer exists. Nothing was changed."_s);
    EXPECT_EQ(readFile(profile.desktopDir + u"/Local State"_s), "Work desktop");
    EXPECT_EQ(readFile(profile.codeDir + u"/settings.json"_s), "Work code");
    EXPECT_TRUE(backupsIn(profilesRoot + u"/work"_s).isEmpty());
    EXPECT_EQ(store.profile(profile.id)->importedFrom, profile.importedFrom);
    EXPECT_TRUE(titles.isEmpty());
}

TEST_F(ProfileDataTest, ReplaceMovesTheOldDataAsideAndCopiesTheNewDataIn) {
    Profile profile = addProfile(u"Work"_s, u"work"_s);
    // A profile may lack one of its folders. With no Code folder there is nothing to move aside,
    // so the only backup expected below is that of the Desktop folder.
    files::removeItem(profile.codeDir);
    const ImportCandidate source =
        makeCandidate(u"Claude-Team"_s, home() + u"/team/desktop"_s, home() + u"/team/code"_s);
    // Edited while the copy runs: the edit is kept.
    Profile edited = profile;
    edited.notes = u"edited meanwhile"_s;

    Reply reply;
    data.replaceProfileData(profile, source, &context, reply.done(), reply.failed());
    // The store changes after the start and before the result is waited for. If the operation
    // ended by storing the profile as it was passed in, this note would be lost; it must set
    // importedFrom on the profile as the store then has it.
    store.update(edited);
    ASSERT_TRUE(reply.wait());
    ASSERT_FALSE(reply.error) << reply.error->message().toStdString();

    // The files of a candidate or profile made by the fixture hold its name followed by "desktop"
    // or "code", so the text tells whose copy lies in a folder.
    EXPECT_EQ(readFile(profile.desktopDir + u"/Local State"_s), "Claude-Team desktop");
    EXPECT_EQ(readFile(profile.codeDir + u"/settings.json"_s), "Claude-Team code");
    EXPECT_EQ(backupsIn(profilesRoot + u"/work"_s), QStringList{u"desktop"_s + backupSuffix()});
    EXPECT_EQ(readFile(profile.desktopDir + backupSuffix() + u"/Local State"_s), "Work desktop");
    const Profile stored = *store.profile(profile.id);
    EXPECT_EQ(stored.importedFrom, source.desktopDir);
    EXPECT_EQ(stored.notes, u"edited meanwhile"_s);
    EXPECT_EQ(titles, (QStringList{u"Copying “Claude-Team”"_s, QString()}));
}

// A Desktop folder of the app's that the user made a link to a folder elsewhere is still the app's: the link is moved
// aside, the new data is copied into a folder of its own, and what the link led to is left untouched.
TEST_F(ProfileDataTest, ReplaceTakesALinkedFolderOfTheAppsForItsOwn) {
    const Profile profile = addProfile(u"Work"_s, u"work"_s);
    const QString elsewhere = home() + u"/external/desktop"_s;
    writeFile(elsewhere + u"/Local State"_s, "external desktop");
    // The real folder has to go first, as the link takes its name.
    files::removeItem(profile.desktopDir);
    testsupport::makeLink(elsewhere, profile.desktopDir);
    const ImportCandidate source =
        makeCandidate(u"Claude-Team"_s, home() + u"/team/desktop"_s, home() + u"/team/code"_s);

    Reply reply;
    data.replaceProfileData(profile, source, &context, reply.done(), reply.failed());
    ASSERT_TRUE(reply.wait());
    ASSERT_FALSE(reply.error) << reply.error->message().toStdString();
    EXPECT_EQ(readFile(profile.desktopDir + u"/Local State"_s), "Claude-Team desktop");
    // The link itself was renamed. A backup that was a real folder would mean that the user's
    // external data had been moved or copied.
    EXPECT_TRUE(QFileInfo(profile.desktopDir + backupSuffix()).isSymLink());
    EXPECT_EQ(readFile(elsewhere + u"/Local State"_s), "external desktop");
}

TEST_F(ProfileDataTest, AReplaceWhoseCopyFailsPartWayPutsBothFoldersBackAsTheyWere) {
    // The Desktop folder copies; the Code folder fails after leaving part of itself behind.
    CopyRunner failing(progress, [](const QString& source, const QString& destination) {
        // The end of the destination path tells the two folders apart. The Desktop folder gets a
        // real copy, so by the time the Code folder fails there is a complete new folder that must
        // be removed before the old one can move back.
        if (!destination.endsWith(u"/code"_s))
            return files::copyDataItem(source, destination);
        // A failed copy takes back what it made.
        writeFile(destination + u"/half"_s, "half");
        files::tryRemoveDataCopy(destination);
        throw FileError(destination, u"No space left on device"_s);
    });
    // Same store and clock as the fixture's, so that the copying is the one thing that differs.
    ProfileData failingData(store, failing, clock);
    const Profile profile = addProfile(u"Work"_s, u"work"_s);
    const ImportCandidate source = makeCandidate(u"Claude"_s, home() + u"/new/desktop"_s, home() + u"/new/code"_s);

    Reply reply;
    failingData.replaceProfileData(profile, source, &context, reply.done(), reply.failed());
    ASSERT_TRUE(reply.wait());
    ASSERT_TRUE(reply.error);
    // The error's path is shown from the home folder, followed by a colon and the reason.
    EXPECT_EQ(reply.error->message(), paths::homeRelative(profile.codeDir) + u": No space left on device"_s);
    // The new copy has a Local State as well, so this list alone would not show whose data it is;
    // the content checked next does.
    EXPECT_EQ(QDir(profile.desktopDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{u"Local State"_s});
    EXPECT_EQ(readFile(profile.desktopDir + u"/Local State"_s), "Work desktop");
    EXPECT_EQ(QDir(profile.codeDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{u"settings.json"_s});
    EXPECT_TRUE(backupsIn(profilesRoot + u"/work"_s).isEmpty());
    // The source is recorded after a copy that worked, so a failed one leaves the field empty.
    EXPECT_EQ(store.profile(profile.id)->importedFrom, std::nullopt);
    EXPECT_EQ(progress.title(), QString());
}

// As a normal user: the Desktop folder copies whole, with the source's read-only folders, then the Code folder fails
// on a full disk. The whole Desktop copy must still go, so that the profile's own data can move back.
TEST_F(ProfileDataTest, AFailedReplaceRemovesACopyWithReadOnlyFoldersAndPutsTheDataBack) {
    const Profile profile = addProfile(u"Work"_s, u"work"_s);
    const ImportCandidate source = makeCandidate(u"Claude"_s, home() + u"/new/desktop"_s, home() + u"/new/code"_s);
    writeFile(source.desktopDir + u"/Extensions/abc/manifest.json"_s, "{}");
    // A normal user can't remove entries from a folder that has no write permission. If the copy
    // takes over these modes, clearing it away needs the folders made writable first. Root isn't
    // held back by modes, which is why the replacement runs unprivileged.
    files::setMode(source.desktopDir + u"/Extensions/abc"_s, 0555);
    files::setMode(source.desktopDir + u"/Extensions"_s, 0555);
    writeFile(source.codeDir + u"/projects/large.jsonl"_s, QByteArray(256 * 1024, 'x'));

    testsupport::runUnprivileged([&] {
        // No file may grow beyond 64 KiB. The small Desktop files fit, while the 256 KiB
        // large.jsonl in the Code folder breaks off with "File too large", which plays the part of
        // the full disk.
        const testsupport::FileSizeLimit fullDisk(64 * 1024);
        Reply reply;
        data.replaceProfileData(profile, source, &context, reply.done(), reply.failed());
        ASSERT_TRUE(reply.wait());
        ASSERT_TRUE(reply.error);
        // The folder the copy went into, from the home folder, not the file inside it that failed.
        EXPECT_EQ(reply.error->message(), paths::homeRelative(profile.codeDir) + u": File too large"_s);
        EXPECT_EQ(QDir(profile.desktopDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{u"Local State"_s});
        EXPECT_EQ(readFile(profile.desktopDir + u"/Local State"_s), "Work desktop");
        EXPECT_EQ(readFile(profile.codeDir + u"/settings.json"_s), "Work code");
        EXPECT_TRUE(backupsIn(profilesRoot + u"/work"_s).isEmpty());
    });
    // Writable again, so that the folders can be deleted after the test.
    files::setMode(source.desktopDir + u"/Extensions"_s, 0755);
    files::setMode(source.desktopDir + u"/Extensions/abc"_s, 0755);
}

// The profile's Claude Code, started with its command while the copy runs, writes into its Code folder: before the
// copy gets there, so that the folder is made already, or into the part already copied, where the copy then meets a
// file it did not make. The replacement fails, says that another program wrote there, keeps everything Claude Code
// wrote aside where it says, takes back only what it copied, and puts the profile's own data back.
TEST_F(ProfileDataTest, AReplaceThatClaudeCodeWritesIntoKeepsWhatItWroteAndPutsTheDataBack) {
    // The slug serves as the profile's name, its folder and part of the source's path. Each case
    // thus has its own folders, and what the first one keeps aside can't be counted in the second.
    struct Case {
        const char* what;
        const char* slug;
        bool beforeTheCopy;
    };
    for (const Case& c : {Case{"before the copy makes the folder", "work", true},
                          Case{"into the part already copied", "play", false}}) {
        SCOPED_TRACE(c.what);
        const Profile profile = addProfile(QString::fromLatin1(c.slug), QString::fromLatin1(c.slug));
        const ImportCandidate source =
            makeCandidate(u"Claude"_s, home() + u"/new-"_s + QString::fromLatin1(c.slug) + u"/desktop"_s,
                          home() + u"/new-"_s + QString::fromLatin1(c.slug) + u"/code"_s);
        writeFile(source.codeDir + u"/.claude.json"_s, "the source's");
        // The .claude.json clashes with the source's file of the same name, while the session has
        // no counterpart there. The texts differ, so the checks can tell who wrote the file that
        // was kept.
        const auto claudeCodeWrites = [](const QString& codeDir) {
            writeFile(codeDir + u"/.claude.json"_s, "Claude Code's");
            writeFile(codeDir + u"/sessions/1.json"_s, "a session");
        };
        CopyRunner withClaudeCode(progress, [&](const QString& from, const QString& to) {
            // The hook outlives this call and refers to its locals. The guard clears it even when
            // the copy throws, which is just what is expected here.
            const auto unhooked = qScopeGuard([] { files::detail::setItemMadeHook({}); });
            if (to == profile.codeDir && c.beforeTheCopy)
                claudeCodeWrites(to);
            if (to == profile.codeDir && !c.beforeTheCopy)
                files::detail::setItemMadeHook([&](const QString& made) {
                    // Fires when the Code folder itself has been made and before its files are
                    // copied, so the copy later comes upon a .claude.json that it did not write.
                    if (made == to)
                        claudeCodeWrites(to);
                });
            files::copyDataItem(from, to);
        });
        ProfileData withClaudeCodeData(store, withClaudeCode, clock);

        Reply reply;
        withClaudeCodeData.replaceProfileData(profile, source, &context, reply.done(), reply.failed());
        ASSERT_TRUE(reply.wait());
        ASSERT_TRUE(reply.error);
        const QString folder = profilesRoot + u'/' + QString::fromLatin1(c.slug);
        // The end of the name isn't fixed here, so the folder is found by its beginning. The
        // assertion that follows protects the call to first(), which needs a list that isn't
        // empty.
        const QStringList kept = QDir(folder).entryList({u"code.interrupted-*"_s}, QDir::Dirs | QDir::Hidden);
        ASSERT_EQ(kept.size(), 1);
        const QString keptPath = folder + u'/' + kept.first();
        EXPECT_EQ(reply.error->message().toStdString(),
                  (u"Another program, such as Claude Code started with the profile's command, wrote into “"_s +
                   paths::homeRelative(profile.codeDir) +
                   u"” while the new data was being copied there, so the copy stopped. What was in its folders "
                   u"then is kept in “"_s +
                   paths::homeRelative(keptPath) + u"”."_s)
                      .toStdString());
        // Only what Claude Code wrote may be left: a settings.json here would be a file of the
        // source's that the copy failed to take back.
        EXPECT_EQ(QDir(keptPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{u".claude.json"_s, u"sessions"_s}));
        EXPECT_EQ(readFile(keptPath + u"/.claude.json"_s), "Claude Code's");
        EXPECT_EQ(readFile(keptPath + u"/sessions/1.json"_s), "a session");
        // The profile was named after its slug, so its own data reads "work desktop" or "play
        // desktop".
        EXPECT_EQ(readFile(profile.desktopDir + u"/Local State"_s), QByteArray(c.slug) + " desktop");
        EXPECT_EQ(QDir(profile.codeDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{u"settings.json"_s});
        EXPECT_TRUE(backupsIn(folder).isEmpty());
    }
}

// When the data cannot move back (here its folder became read-only meanwhile), the message says where it is.
TEST_F(ProfileDataTest, AReplaceThatCannotPutTheDataBackSaysWhereItIs) {
    const Profile profile = addProfile(u"Work"_s, u"work"_s);
    const QString parent = profilesRoot + u"/work"_s;
    // Both folders have been moved aside when the copy starts. Renaming them back needs write
    // permission on their parent, and this takes it away just before the copy fails.
    CopyRunner failing(progress, [&parent](const QString&, const QString& destination) {
        files::setMode(parent, 0555);
        throw FileError(destination, u"No space left on device"_s);
    });
    ProfileData failingData(store, failing, clock);
    const ImportCandidate source = makeCandidate(u"Claude"_s, home() + u"/new/desktop"_s, home() + u"/new/code"_s);

    // The lambda returns a value, so it uses EXPECT: the ASSERT macros return without one and need
    // a void function. An operation that reports no error yields empty bytes, which fail the
    // comparison below.
    const QByteArray message = testsupport::unprivilegedValue([&] {
        Reply reply;
        failingData.replaceProfileData(profile, source, &context, reply.done(), reply.failed());
        EXPECT_TRUE(reply.wait());
        EXPECT_TRUE(reply.error);
        return reply.error ? reply.error->message().toUtf8() : QByteArray();
    });
    // Given back before the checks, so that later clean-up can remove what is inside.
    files::setMode(parent, 0755);

    // The reason comes first, with the Desktop folder because that is where the first copy failed,
    // then the places of both backups. A user who reads only this message must be able to find the
    // data.
    EXPECT_EQ(QString::fromUtf8(message), paths::homeRelative(profile.desktopDir) +
                                              u": No space left on device. The profile could not be put back as it "_s
                                              u"was: its own data is in “"_s +
                                              paths::homeRelative(profile.desktopDir + backupSuffix()) + u"” and “"_s +
                                              paths::homeRelative(profile.codeDir + backupSuffix()) + u"”."_s);
    EXPECT_EQ(readFile(profile.desktopDir + backupSuffix() + u"/Local State"_s), "Work desktop");
}

TEST_F(ProfileDataTest, WhenTheSecondFolderCannotBeMovedAsideTheFirstIsMovedBack) {
    const Profile profile = addProfile(u"Work"_s, u"work"_s);
    const ImportCandidate source = makeCandidate(u"Claude"_s, home() + u"/new/desktop"_s, home() + u"/new/code"_s);
    // The name that the Code folder's backup needs is taken. The Desktop folder is moved aside
    // first, so the failure comes when half the profile has been moved already.
    writeFile(profile.codeDir + backupSuffix() + u"/settings.json"_s, "an earlier backup");

    Reply reply;
    data.replaceProfileData(profile, source, &context, reply.done(), reply.failed());
    ASSERT_TRUE(reply.wait());
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(readFile(profile.desktopDir + u"/Local State"_s), "Work desktop");
    EXPECT_EQ(readFile(profile.codeDir + u"/settings.json"_s), "Work code");
    // The earlier backup alone: the Desktop folder's backup has become the Desktop folder again,
    // and the older Code backup was neither overwritten nor mixed with newer data.
    EXPECT_EQ(backupsIn(profilesRoot + u"/work"_s), QStringList{u"code"_s + backupSuffix()});
    EXPECT_EQ(readFile(profile.codeDir + backupSuffix() + u"/settings.json"_s), "an earlier backup");
}

TEST_F(ProfileDataTest, ASecondReplaceInTheSameSecondFailsAndChangesNothing) {
    const Profile profile = addProfile(u"Work"_s, u"work"_s);
    const ImportCandidate first = makeCandidate(u"First"_s, home() + u"/first/desktop"_s, home() + u"/first/code"_s);
    const ImportCandidate second =
        makeCandidate(u"Second"_s, home() + u"/second/desktop"_s, home() + u"/second/code"_s);

    Reply one;
    data.replaceProfileData(profile, first, &context, one.done(), one.failed());
    ASSERT_TRUE(one.wait());
    ASSERT_FALSE(one.error);
    Reply two;
    // Both runs want the same backup names, which the first has taken. The second must fail rather
    // than write over the only copy of the original data.
    data.replaceProfileData(profile, second, &context, two.done(), two.failed());
    ASSERT_TRUE(two.wait());
    ASSERT_TRUE(two.error);

    // The state after the first replacement, down to the source recorded for it: the refused
    // second run must not show anywhere.
    EXPECT_EQ(readFile(profile.desktopDir + u"/Local State"_s), "First desktop");
    EXPECT_EQ(readFile(profile.codeDir + u"/settings.json"_s), "First code");
    EXPECT_EQ(readFile(profile.desktopDir + backupSuffix() + u"/Local State"_s), "Work desktop");
    EXPECT_EQ(readFile(profile.codeDir + backupSuffix() + u"/settings.json"_s), "Work code");
    EXPECT_EQ(backupsIn(profilesRoot + u"/work"_s).size(), 2);
    EXPECT_EQ(store.profile(profile.id)->importedFrom, first.desktopDir);
}

// Sessions

TEST_F(ProfileDataTest, CopySessionsAddsTheSessionsTheTargetLacksAndCountsThem) {
    const Profile source = addProfile(u"Personal"_s, u"personal"_s);
    const Profile target = addProfile(u"Work"_s, u"work"_s);
    // The same file name exists in both profiles with different text. The target's version must
    // win, and the file must not be counted.
    writeFile(source.codeDir + u"/projects/-home-app/same.jsonl"_s, "theirs");
    writeFile(source.codeDir + u"/projects/-home-app/new.jsonl"_s, "new");
    writeFile(source.codeDir + u"/todos/t.json"_s, "[]");
    writeFile(source.codeDir + u"/history.jsonl"_s, "history");
    writeFile(source.desktopDir + u"/claude-code-sessions/s.json"_s, "{}");
    writeFile(source.desktopDir + u"/local-agent-mode-sessions/a/b.json"_s, "{}");
    writeFile(source.desktopDir + u"/Cookies"_s, "not a session");
    writeFile(target.codeDir + u"/projects/-home-app/same.jsonl"_s, "mine");

    Reply reply;
    data.copySessions(source, target, &context, reply.doneWithCount(), reply.failed());
    ASSERT_TRUE(reply.wait());
    // The five are new.jsonl, t.json, history.jsonl, s.json and b.json. Not counted are
    // same.jsonl, which the target has, and Cookies, which is no session.
    EXPECT_EQ(reply.files, 5);
    EXPECT_EQ(readFile(target.codeDir + u"/projects/-home-app/same.jsonl"_s), "mine");
    EXPECT_EQ(readFile(target.desktopDir + u"/local-agent-mode-sessions/a/b.json"_s), "{}");
    EXPECT_FALSE(files::exists(target.desktopDir + u"/Cookies"_s));
    EXPECT_EQ(titles, (QStringList{u"Copying sessions from “Personal”"_s, QString()}));
}

// Duplicating

TEST_F(ProfileDataTest, DuplicateCopiesIntoTheNextFreeFolderAndAddsALikeProfile) {
    Profile source = addProfile(u"Personal"_s, u"personal"_s);
    source.color = ProfileColor::teal;
    source.symbol = u"star"_s;
    source.dockIcon = DockIconStyle::badge;
    source.notes = u"not copied"_s;
    // The second variable has a value but no name, like a row that is only half filled in. It must
    // be copied too, not dropped.
    source.env = {{QUuid::createUuid(), u"GIT_AUTHOR_NAME"_s, u"Ada"_s}, {QUuid::createUuid(), u""_s, u"blank"_s}};
    store.update(source);
    // A folder that no profile names still blocks its name, so the copy must go into work-2 and
    // not mix with what is there.
    testsupport::makeFolder(profilesRoot + u"/work"_s);

    Reply reply;
    data.duplicateProfile(source, u"Work"_s, &context, reply.doneWithProfile(), reply.failed());
    ASSERT_TRUE(reply.wait());
    ASSERT_TRUE(reply.profile) << reply.error->message().toStdString();
    const Profile& copy = *reply.profile;
    EXPECT_EQ(copy.name, u"Work"_s);
    EXPECT_NE(copy.id, source.id);
    EXPECT_EQ(copy.desktopDir, profilesRoot + u"/work-2/desktop"_s);
    EXPECT_EQ(copy.codeDir, profilesRoot + u"/work-2/code"_s);
    EXPECT_EQ(readFile(copy.desktopDir + u"/Local State"_s), "Personal desktop");
    EXPECT_EQ(readFile(copy.codeDir + u"/settings.json"_s), "Personal code");
    // Colour and symbol carry over. The Dock icon style doesn't: the source has badge, the copy
    // starts with claude. Notes and importedFrom start empty as well.
    EXPECT_EQ(copy.color, ProfileColor::teal);
    EXPECT_EQ(copy.symbol, u"star"_s);
    EXPECT_EQ(copy.dockIcon, DockIconStyle::claude);
    EXPECT_EQ(copy.notes, QString());
    EXPECT_EQ(copy.importedFrom, std::nullopt);
    // Asserted, since the loop below reads two entries by index.
    ASSERT_EQ(copy.env.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Each variable gets an id of its own, so that the two profiles' rows can't be taken for
        // one another.
        EXPECT_NE(copy.env[i].id, source.env[i].id);
        EXPECT_EQ(copy.env[i].key, source.env[i].key);
        EXPECT_EQ(copy.env[i].value, source.env[i].value);
    }
    EXPECT_EQ(store.profiles().last(), copy);
    EXPECT_EQ(titles, (QStringList{u"Duplicating “Personal”"_s, QString()}));
}

// A profile whose folder was deleted outside the app still owns the folder's name.
TEST_F(ProfileDataTest, ADuplicateNamedLikeAProfileWhoseFolderIsGoneCopiesIntoAFreeFolder) {
    const Profile source = addProfile(u"Personal"_s, u"personal"_s);
    const Profile gone = addProfile(u"Work"_s, u"work"_s);
    files::removeItem(profilesRoot + u"/work"_s);

    Reply reply;
    data.duplicateProfile(source, u"Work"_s, &context, reply.doneWithProfile(), reply.failed());
    ASSERT_TRUE(reply.wait());
    ASSERT_TRUE(reply.profile) << reply.error->message().toStdString();
    // The disk alone would call work free; the name is ruled out because a profile in the store
    // still points there.
    EXPECT_EQ(reply.profile->desktopDir, profilesRoot + u"/work-2/desktop"_s);
    EXPECT_EQ(readFile(reply.profile->desktopDir + u"/Local State"_s), "Personal desktop");
    // Nothing may appear at the old place, where it would suddenly become the data of the other
    // profile.
    EXPECT_FALSE(files::exists(profilesRoot + u"/work"_s));
    EXPECT_EQ(store.profiles().size(), 3);
    EXPECT_EQ(store.profile(gone.id), gone);
}

// A profile that comes to name the new folders while the copy runs (a sync from another machine) keeps them: the
// duplicate is not added, and the copy is not removed from under that profile.
TEST_F(ProfileDataTest, DuplicateIntoFoldersAProfileNamedMeanwhileAddsNoProfileAndKeepsTheFolders) {
    // Its copies wait until the gate is opened, which gives the test a sure moment in the middle
    // of the run.
    testsupport::GatedCopy gated;
    CopyRunner slow(progress, gated.copy());
    ProfileData slowData(store, slow, clock);
    const Profile source = addProfile(u"Personal"_s, u"personal"_s);

    Reply reply;
    slowData.duplicateProfile(source, u"Work"_s, &context, reply.doneWithProfile(), reply.failed());
    Profile synced;
    synced.id = QUuid::createUuid();
    synced.name = u"Synced"_s;
    // Only the Desktop folder clashes and the Code folder is elsewhere, so sharing a single folder
    // must be enough to refuse the duplicate.
    synced.desktopDir = profilesRoot + u"/work/desktop"_s;
    synced.codeDir = home() + u"/synced-code"_s;
    store.setProfiles(store.profiles() << synced);
    // One release for each of the two folders, Desktop and Code. The synced profile is in the
    // store by now, so the run must look at the list again after copying, not rely on its check at
    // the start.
    gated.gate.release(2);
    ASSERT_TRUE(reply.wait());
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->code(), 3);
    EXPECT_EQ(reply.error->message(),
              u"“Synced” already uses one of these folders. Profiles must never share storage."_s);
    EXPECT_EQ(store.profiles().size(), 2);
    // The copied data stays. Removing it, as after other failures, would delete the folder of a
    // profile that is now in the list.
    EXPECT_EQ(readFile(synced.desktopDir + u"/Local State"_s), "Personal desktop");
}

// As a normal user: the Desktop folder copies whole, with read-only folders, then the Code folder fails on a full
// disk. Everything copied must go, so that the profiles folder holds only what profiles own.
TEST_F(ProfileDataTest, AFailedImportOrDuplicateLeavesNothingThatNoProfileOwns) {
    const Profile personal = addProfile(u"Personal"_s, u"personal"_s);
    const ImportCandidate candidate =
        makeCandidate(u"Claude"_s, home() + u"/claude/desktop"_s, home() + u"/claude/code"_s);
    for (const QString& desktopDir : {personal.desktopDir, candidate.desktopDir}) {
        writeFile(desktopDir + u"/Extensions/abc/manifest.json"_s, "{}");
        files::setMode(desktopDir + u"/Extensions/abc"_s, 0555);
        files::setMode(desktopDir + u"/Extensions"_s, 0555);
    }
    writeFile(personal.codeDir + u"/projects/large.jsonl"_s, QByteArray(256 * 1024, 'x'));
    writeFile(candidate.codeDir + u"/projects/large.jsonl"_s, QByteArray(256 * 1024, 'x'));

    // The two run one after the other on the same profiles folder, so whatever the first left
    // behind would also show in the second.
    const Operation cases[] = {
        {"duplicate",
         [&](Reply& reply) {
             data.duplicateProfile(personal, u"Copy"_s, &context, reply.doneWithProfile(), reply.failed());
         }},
        {"import",
         [&](Reply& reply) {
             data.importCopy(candidate, ProfileColor::red, &context, reply.doneWithProfile(), reply.failed());
         }},
    };
    for (const Operation& c : cases) {
        // An ASSERT that fails in here leaves just this lambda, and the next operation still runs.
        testsupport::runUnprivileged([&] {
            const testsupport::FileSizeLimit fullDisk(64 * 1024);
            Reply reply;
            c.start(reply);
            ASSERT_TRUE(reply.wait()) << c.what;
            ASSERT_TRUE(reply.error) << c.what;
            // The new profile's folder, from the home folder, then the reason; not the file inside that failed.
            const QRegularExpression named(u"^"_s + QRegularExpression::escape(paths::homeRelative(profilesRoot)) +
                                           u"/[^/]+: File too large$"_s);
            EXPECT_TRUE(named.match(reply.error->message()).hasMatch())
                << c.what << ": " << reply.error->message().toStdString();
            // Hidden entries are listed as well, so that a half-made folder can't stay behind
            // under a name with a leading dot.
            EXPECT_EQ(QDir(profilesRoot).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{u"personal"_s})
                << c.what;
            EXPECT_EQ(store.profiles().size(), 1) << c.what;
        });
    }
    for (const QString& desktopDir : {personal.desktopDir, candidate.desktopDir}) {
        files::setMode(desktopDir + u"/Extensions"_s, 0755);
        files::setMode(desktopDir + u"/Extensions/abc"_s, 0755);
    }
}

// A new profile that the list cannot be saved with (a full disk) would be gone at the next start with its folders
// left behind: it is not made, and the error says why.
TEST_F(ProfileDataTest, ANewProfileWhoseListCannotBeSavedIsNotMade) {
    const Profile personal = addProfile(u"Personal"_s, u"personal"_s);
    std::optional<Error> error;
    {
        // Sixteen bytes are too few for the list of profiles, so saving it breaks off.
        const testsupport::FileSizeLimit fullDisk(16);
        try {
            // This operation copies nothing and has no callbacks; it reports its failure by
            // throwing.
            data.createEmptyProfile(u"Fresh"_s, ProfileColor::red, {});
        } catch (const Error& thrown) {
            // Kept beyond the block, so that the checks run with the limit lifted.
            error = thrown;
        }
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 8);
    EXPECT_TRUE(error->message().startsWith(u"The profiles shown here couldn't be saved (File too large)"_s))
        << error->message().toStdString();
    // Both halves must be undone: the entry in the list in memory and the folders on disk.
    EXPECT_EQ(store.profiles(), QList<Profile>{personal});
    EXPECT_FALSE(files::exists(profilesRoot + u"/fresh"_s));
}

// Importing

TEST_F(ProfileDataTest, ImportTakesTheFirstFreeNameAndRecordsWhereTheDataCameFrom) {
    // Default and Default 2 are taken, so the import becomes Default 3 with the folder default-3.
    for (const char* name : {"Default", "Default 2", "default"})
        addProfile(QString::fromLatin1(name), QString::fromLatin1(name).toLower().replace(u' ', u'-') + u"-x"_s);
    const ImportCandidate candidate = makeCandidate(u"Default"_s, home() + u"/Library/Application Support/Claude"_s,
                                                    home() + u"/elsewhere/.claude"_s);

    Reply reply;
    data.importCopy(candidate, ProfileColor::purple, &context, reply.doneWithProfile(), reply.failed());
    ASSERT_TRUE(reply.wait());
    ASSERT_TRUE(reply.profile) << reply.error->message().toStdString();
    const Profile& imported = *reply.profile;
    EXPECT_EQ(imported.name, u"Default 3"_s);
    EXPECT_EQ(imported.color, ProfileColor::purple);
    EXPECT_EQ(imported.symbol, QString());
    EXPECT_EQ(imported.dockIcon, DockIconStyle::claude);
    EXPECT_EQ(imported.importedFrom, candidate.desktopDir);
    EXPECT_EQ(imported.desktopDir, profilesRoot + u"/default-3/desktop"_s);
    EXPECT_EQ(readFile(imported.desktopDir + u"/Local State"_s), "Default desktop");
    EXPECT_EQ(readFile(imported.codeDir + u"/settings.json"_s), "Default code");
    EXPECT_EQ(store.profiles().last(), imported);
    // Although the source's Code folder is named .claude, it isn't Claude Code's default one, so
    // no .claude.json is expected in the copy.
    EXPECT_FALSE(files::exists(imported.codeDir + u"/.claude.json"_s));
    EXPECT_EQ(titles, (QStringList{u"Copying “Default”"_s, QString()}));
}

TEST_F(ProfileDataTest, ImportingClaudeCodesDefaultFolderBringsItsHomeFileAndRepointsThePluginLists) {
    const QString defaultCode = paths::claudeCodeDefaultURL();
    const ImportCandidate candidate =
        makeCandidate(u"Default"_s, home() + u"/Library/Application Support/Claude"_s, defaultCode);
    // For the default folder this file lies beside it in the home folder, not inside. The import
    // must place it inside the new Code folder.
    writeFile(home() + u"/.claude.json"_s, "{\"userID\": \"u\"}");
    // The full path occurs twice, so replacing the first alone would not do. The path written with
    // a tilde doesn't contain the full path and must stay as it is.
    const QByteArray installed = "{\"plugins\": {\"a\": {\"installPath\": \"" + defaultCode.toUtf8() +
                                 "/plugins/cache/a\", \"also\": \"" + defaultCode.toUtf8() +
                                 "/plugins/cache/b\", \"tilde\": \"~/.claude/plugins\"}}}";
    writeFile(defaultCode + u"/plugins/installed_plugins.json"_s, installed);
    writeFile(defaultCode + u"/plugins/known_marketplaces.json"_s,
              "{\"m\": {\"installLocation\": \"" + defaultCode.toUtf8() + "/plugins/marketplaces/m\"}}");

    Reply reply;
    data.importCopy(candidate, ProfileColor::orange, &context, reply.doneWithProfile(), reply.failed());
    ASSERT_TRUE(reply.wait());
    ASSERT_TRUE(reply.profile) << reply.error->message().toStdString();
    const QString code = reply.profile->codeDir;
    EXPECT_EQ(readFile(code + u"/.claude.json"_s), "{\"userID\": \"u\"}");
    // Replacing works in place, so it is done on a copy: the untouched text is needed again to
    // show that the source's own list didn't change.
    EXPECT_EQ(readFile(code + u"/plugins/installed_plugins.json"_s),
              QByteArray(installed).replace(defaultCode.toUtf8(), code.toUtf8()));
    EXPECT_EQ(readFile(code + u"/plugins/known_marketplaces.json"_s),
              "{\"m\": {\"installLocation\": \"" + code.toUtf8() + "/plugins/marketplaces/m\"}}");
    EXPECT_EQ(readFile(defaultCode + u"/plugins/installed_plugins.json"_s), installed);
}

// One copy at a time

TEST_F(ProfileDataTest, AnOperationStartedWhileACopyRunsIsRefusedBeforeItChangesAnything) {
    testsupport::GatedCopy gated;
    CopyRunner slow(progress, gated.copy());
    ProfileData slowData(store, slow, clock);
    const Profile source = addProfile(u"Personal"_s, u"personal"_s);
    const Profile work = addProfile(u"Work"_s, u"work"_s);
    const ImportCandidate candidate = makeCandidate(u"Claude"_s, home() + u"/new/desktop"_s, home() + u"/new/code"_s);

    Reply running;
    // Stays at the gate until it is released below, so the four operations that follow all meet a
    // running copy.
    slowData.duplicateProfile(source, u"Copy"_s, &context, running.doneWithProfile(), running.failed());
    Reply replace;
    slowData.replaceProfileData(work, candidate, &context, replace.done(), replace.failed());
    Reply duplicate;
    slowData.duplicateProfile(source, u"Other"_s, &context, duplicate.doneWithProfile(), duplicate.failed());
    Reply import;
    slowData.importCopy(candidate, ProfileColor::red, &context, import.doneWithProfile(), import.failed());
    Reply sessions;
    slowData.copySessions(source, work, &context, sessions.doneWithCount(), sessions.failed());
    for (Reply* refused : {&replace, &duplicate, &import, &sessions}) {
        ASSERT_TRUE(refused->wait());
        ASSERT_TRUE(refused->error);
        EXPECT_EQ(refused->error->code(), anotherCopyRunsCode);
        EXPECT_EQ(refused->error->message(), u"Another copy is still running."_s);
    }
    // A replacement that moved the folders aside before asking whether a copy runs would be caught
    // here, even if it put them back under another name.
    EXPECT_EQ(readFile(work.desktopDir + u"/Local State"_s), "Work desktop");
    EXPECT_TRUE(backupsIn(profilesRoot + u"/work"_s).isEmpty());
    EXPECT_FALSE(files::exists(profilesRoot + u"/other"_s));
    // Still the title of the first run: a refused operation must not touch the progress that
    // another one shows.
    EXPECT_EQ(progress.title(), u"Duplicating “Personal”"_s);

    gated.gate.release(2);
    ASSERT_TRUE(running.wait());
    ASSERT_TRUE(running.profile);
    // Personal, Work and the one duplicate that was allowed to run.
    EXPECT_EQ(store.profiles().size(), 3);
}

// An import and a replace go on after their copy: the plugin lists are rewritten, the profile is added or its source
// recorded. Until the result is handed back the run stays busy, so no quit, open or other copy slips in between.
TEST_F(ProfileDataTest, AnOperationStaysBusyUntilItHasHandedBackItsResult) {
    const Profile work = addProfile(u"Work"_s, u"work"_s);
    const ImportCandidate candidate =
        makeCandidate(u"Claude"_s, home() + u"/claude/desktop"_s, home() + u"/claude/code"_s);
    writeFile(candidate.codeDir + u"/plugins/installed_plugins.json"_s,
              "{\"plugins\": {\"a\": \"" + candidate.codeDir.toUtf8() + "/plugins/cache/a\"}}");

    // Whether the run still counted as busy, with the profile's folders in use, when the result was handed back.
    std::optional<bool> busyWhenHandedBack;
    // Unset means that the callback never came, which fails the comparison with true just as false
    // does. Being busy takes both: the progress reports a copy, and the runner counts this
    // profile's folders as in use.
    const auto handedBack = [&](const Profile& profile) {
        busyWhenHandedBack = progress.isCopying() && runner.isUsing(profile);
    };
    const Operation cases[] = {
        {"import",
         [&](Reply& reply) {
             // The callback is wrapped so that the state is read first, before the Reply hears of
             // the result.
             data.importCopy(
                 candidate, ProfileColor::red, &context,
                 [&, done = reply.doneWithProfile()](const Profile& profile) {
                     handedBack(profile);
                     done(profile);
                 },
                 reply.failed());
         }},
        {"replace",
         [&](Reply& reply) {
             data.replaceProfileData(
                 work, candidate, &context,
                 [&, done = reply.done()] {
                     handedBack(work);
                     done();
                 },
                 reply.failed());
         }},
    };
    for (const Operation& c : cases) {
        busyWhenHandedBack.reset();
        Reply reply;
        std::optional<bool> handedBackWhenIdle;
        // Looks at the same order from the other side: when the progress turns idle, the Reply
        // must already have its result. Together the two checks leave no gap between the end of
        // the run and its answer.
        const QMetaObject::Connection watch = QObject::connect(&progress, &CopyProgress::titleChanged, [&] {
            if (!progress.isCopying())
                handedBackWhenIdle = reply.finished;
        });
        c.start(reply);
        ASSERT_TRUE(reply.wait()) << c.what;
        QObject::disconnect(watch);
        ASSERT_FALSE(reply.error) << c.what << ": " << reply.error->message().toStdString();
        EXPECT_EQ(busyWhenHandedBack, true) << c.what;
        EXPECT_EQ(handedBackWhenIdle, true) << c.what;
        EXPECT_FALSE(progress.isCopying()) << c.what;
    }
    // The list named the candidate's folder. By the time the result is there it must name the
    // folder of the profile that was replaced.
    const QByteArray rewritten = readFile(work.codeDir + u"/plugins/installed_plugins.json"_s);
    EXPECT_TRUE(rewritten.contains(work.codeDir.toUtf8() + "/plugins/cache/a")) << rewritten.toStdString();
    EXPECT_EQ(store.profile(work.id)->importedFrom, candidate.desktopDir);
}

TEST_F(ProfileDataTest, NothingIsHandedBackOnceTheCallersContextIsGone) {
    const Profile source = addProfile(u"Personal"_s, u"personal"_s);
    // On the heap, so that it can be destroyed while the operation is still running.
    auto caller = std::make_unique<QObject>();
    bool handedBack = false;
    data.duplicateProfile(
        source, u"Copy"_s, caller.get(), [&](const Profile&) { handedBack = true; },
        [&](const Error&) { handedBack = true; });
    caller.reset();
    // No answer will come to wait for, so the end of the run is read from the progress, with a
    // deadline against hanging.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !progress.isCopying(); }, quorvel::testsupport::hangDeadlineMs));
    // Lets events that are still queued run, as a late callback could otherwise arrive after the
    // check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(handedBack);
    // Only the answer is dropped. The duplicate was finished and stands in the list beside its
    // source.
    EXPECT_EQ(store.profiles().size(), 2);
}

// As a normal user whose Operations folder takes no writes: no operation starts, and each says which one could not and
// why, rather than the bare path of a file the user never heard of.
TEST_F(ProfileDataTest, AnOperationWhoseRecordCannotBeWrittenDoesNotStartAndSaysWhy) {
    const Profile work = addProfile(u"Work"_s, u"work"_s);
    const ImportCandidate candidate =
        makeCandidate(u"Claude"_s, home() + u"/claude/desktop"_s, home() + u"/claude/code"_s);
    const QString operations = testsupport::makeFolder(paths::operationsURL());
    files::setMode(operations, 0555);
    // These two hide the fixture's members of the same names, so the lambdas below use a pair made
    // after the folder became read-only.
    CopyRunner runner(progress);
    ProfileData data(store, runner, clock);
    const struct {
        const char* what;
        std::function<void(Reply&)> start;
        QString operation;
    } cases[] = {
        {"import",
         [&](Reply& r) { data.importCopy(candidate, ProfileColor::red, &context, r.doneWithProfile(), r.failed()); },
         u"Copying “Claude”"_s},
        {"duplicate",
         [&](Reply& r) { data.duplicateProfile(work, u"Copy"_s, &context, r.doneWithProfile(), r.failed()); },
         u"Duplicating “Work”"_s},
        {"replace", [&](Reply& r) { data.replaceProfileData(work, candidate, &context, r.done(), r.failed()); },
         u"Replacing the data of “Work” with “Claude”"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray message = testsupport::unprivilegedValue([&] {
            Reply reply;
            c.start(reply);
            EXPECT_TRUE(reply.wait());
            // Differs from any expected message, so an operation that did start shows up plainly
            // in the comparison.
            return reply.error ? reply.error->message().toUtf8() : QByteArray("no error");
        });
        EXPECT_EQ(QString::fromUtf8(message),
                  c.operation +
                      u" couldn't start: Quorvel keeps a record of it in “~/Library/Application Support/Quorvel/"
                      u"Operations” until it is done, so that a copy cut off midway can be undone, and that folder "
                      u"can't be written (Permission denied)."_s);
        // A duplicate or an import would have left a new folder here. For the replacement the next
        // check matters: the profile's data must still be in its place.
        EXPECT_EQ(QDir(profilesRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"work"_s});
        EXPECT_EQ(readFile(work.desktopDir + u"/Local State"_s), "Work desktop");
    }
    files::setMode(operations, 0755);
}

} // namespace
