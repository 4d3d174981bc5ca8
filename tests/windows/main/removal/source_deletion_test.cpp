/*
 * Exercises the deletion of the folder a profile was copied from, which bypasses the Trash and
 * can't be undone. The tests follow its stages: whether it is offered, why it is refused, the
 * confirming word, and the final step, which repeats the checks and then deletes in the
 * background. After success the profile forgets its source, the path is listed among the dismissed
 * imports and one notice is posted; after a refusal or failure the store stays as it was. Some
 * tests pass their own deleting function to make it fail, wait or report that it was called.
 * Others drop root's rights, because root would not be stopped by file permissions.
 */
#include "removal_fixture.h"

#include "hang_deadline.h"
#include "test_home.h"
#include "unprivileged_run.h"

#include "platform/data_copy.h"
#include "platform/file_ops.h"
#include "profiles/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::testsupport;
using namespace Qt::StringLiterals;

namespace {

const QString inPlace = u"A profile uses this folder in place, so it can't be deleted."_s;
const QString copyMissing = u"This profile's own copy is missing, so the original is the only data left."_s;
const QString quitFirst = u"Quit the Claude that uses this folder first."_s;
// Starts with a space because it is appended to a full sentence.
const QString never = u" Quorvel never deletes it or uses it as a profile's folder."_s;
const QString ownData = u"This folder holds Quorvel's own data and profiles."_s + never;

} // namespace

using SourceDeletionTest = CopiedProfileTest;

TEST_F(SourceDeletionTest, RefusesWhileAProfileOrARunningClaudeNeedsTheFolder) {
    const QString otherHome = home() + u"/other"_s;
    const struct {
        const char* what;
        // Works on the values of one case before they are stored, so a case can change either
        // profile, the disk, the engine or the copy progress.
        std::function<void(Profile& copy, Profile& other)> arrange;
        // No value means that the deletion is allowed.
        std::optional<QString> reason;
    } cases[] = {
        {"nothing in the way", [](Profile&, Profile&) {}, std::nullopt},
        {"not copied", [](Profile& copy, Profile&) { copy.importedFrom.reset(); },
         u"This profile wasn't copied from another folder."_s},
        {"used in place", [&](Profile&, Profile& other) { other.desktopDir = source; }, inPlace},
        {"used in place by its Code folder", [&](Profile&, Profile& other) { other.codeDir = source; }, inPlace},
        {"written with a trailing slash and a tilde",
         [&](Profile&, Profile& other) { other.desktopDir = u"~/Library/Application Support/Claude-Old/"_s; }, inPlace},
        {"reached through a link",
         [&](Profile&, Profile& other) {
             // The other profile names only the link, so the match has to be made on the folder it
             // leads to.
             makeLink(source, home() + u"/old link"_s);
             other.desktopDir = home() + u"/old link"_s;
         },
         inPlace},
        {"a profile's folder inside it", [&](Profile&, Profile& other) { other.codeDir = source + u"/.claude"_s; },
         inPlace},
        {"inside a profile's folder",
         [&](Profile& copy, Profile& other) {
             // The reverse of the case above: here the source lies inside a folder that another
             // profile uses, and deleting it would take part of that profile's data.
             copy.importedFrom = other.desktopDir + u"/nested"_s;
             makeFolder(*copy.importedFrom);
         },
         inPlace},
        {"the home folder itself", [&](Profile& copy, Profile&) { copy.importedFrom = home(); },
         u"This is your home folder."_s + never},
        {"the home folder through a link",
         [&](Profile& copy, Profile&) {
             // The link itself lies below the home, so judging the path by its text alone would
             // miss that it is the home.
             makeLink(home(), home() + u"/Desktop/home link"_s);
             copy.importedFrom = home() + u"/Desktop/home link"_s;
         },
         u"This is your home folder."_s + never},
        {"the root folder", [&](Profile& copy, Profile&) { copy.importedFrom = u"/"_s; },
         u"This is the top folder of the whole disk."_s + never},
        {"a folder holding the home folder",
         [&](Profile& copy, Profile&) { copy.importedFrom = QFileInfo(home()).path(); },
         u"This folder holds your home folder."_s + never},
        {"the app's data folder", [&](Profile& copy, Profile&) { copy.importedFrom = paths::appDataURL(); }, ownData},
        {"a copy runs", [&](Profile&, Profile&) { progress.start(u"Copying “Claude-Old”"_s); },
         u"Another copy is still running."_s},
        {"its own copy missing", [&](Profile& copy, Profile&) { files::removeItem(copy.desktopDir); }, copyMissing},
        {"its own copy missing and used in place",
         [&](Profile& copy, Profile& other) {
             // Both reasons hold here, and the one about use in place is the one reported.
             files::removeItem(copy.desktopDir);
             other.desktopDir = source;
         },
         inPlace},
        {"only its Code folder missing", [&](Profile& copy, Profile&) { files::removeItem(copy.codeDir); },
         std::nullopt},
        {"a Claude runs on it", [&](Profile&, Profile&) { engine.foldersInUse = {source}; }, quitFirst},
    };
    for (const auto& c : cases) {
        // A fresh value for each case, so that what one case changes in the profile doesn't reach
        // the next.
        Profile current = copy;
        Profile other;
        other.id = QUuid::createUuid();
        other.name = u"Other"_s;
        other.desktopDir = makeFolder(otherHome + u"/desktop"_s);
        other.codeDir = makeFolder(otherHome + u"/code"_s);
        // Some cases remove these folders, so they are made again before each one; otherwise a
        // later case would be refused for a missing copy.
        makeFolder(current.desktopDir);
        makeFolder(current.codeDir);
        engine.foldersInUse.clear();
        // Ends the copy that the "a copy runs" case started, which would block the cases after it.
        progress.finish();
        c.arrange(current, other);
        // Stored after `arrange`, since the check also has to see the other profile's folders.
        store.setProfiles({current, other});
        EXPECT_EQ(deletion.blockReason(current), c.reason) << c.what;
        // `check` reports the same verdict as `blockReason`, but as true or false, and leaves the
        // reason in `error()`.
        EXPECT_EQ(deletion.check(current), !c.reason) << c.what;
        // The same deletion object serves all the cases, so an allowed one also shows that the
        // error of an earlier refusal is cleared.
        EXPECT_EQ(deletion.error(), c.reason.value_or(QString())) << c.what;
    }
}

TEST_F(SourceDeletionTest, OffersOnlyASourceThatExistsAtItsStoredPathAndNamesIt) {
    EXPECT_TRUE(SourceDeletion::offers(copy));
    Profile tilde = copy;
    // The same folder as in `copy`, which exists, but written with a tilde: the stored text is
    // looked up as it stands, so nothing is found.
    tilde.importedFrom = u"~/Library/Application Support/Claude-Old"_s;
    EXPECT_FALSE(SourceDeletion::offers(tilde));
    Profile gone = copy;
    gone.importedFrom = home() + u"/nowhere"_s;
    EXPECT_FALSE(SourceDeletion::offers(gone));
    Profile none = copy;
    none.importedFrom.reset();
    EXPECT_FALSE(SourceDeletion::offers(none));

    // The path is shown relative to the home, with a tilde, although it is stored in full.
    EXPECT_EQ(SourceDeletion::footer(copy),
              u"Permanently deletes the original Claude Desktop folder this profile was copied from "
              "(~/Library/Application Support/Claude-Old). This profile keeps its own copy. This cannot be undone."_s);
    const AlertRequest alert = SourceDeletion::firstAlert(copy);
    EXPECT_EQ(alert.message, u"Delete the original Claude data?"_s);
    EXPECT_EQ(alert.informativeText,
              u"This permanently deletes ~/Library/Application Support/Claude-Old and everything in it (chats, "
              "sign-in, settings). It does not go to the Trash and cannot be reverted. “Copy” keeps its own separate "
              "copy."_s);
    EXPECT_EQ(alert.buttons, (QStringList{u"Continue"_s, u"Cancel"_s}));
    // An index into the buttons above, where 1 is Cancel; it has to move along if their order
    // changes.
    EXPECT_EQ(alert.cancelButton, 1);
}

TEST_F(SourceDeletionTest, OnlyTheExactWordConfirms) {
    EXPECT_TRUE(SourceDeletion::confirms(u"DELETE"_s));
    // The line break, the extra letter and the missing letter rule out trimming as well as
    // matching only the start of the word.
    for (const QString& typed :
         {u""_s, u"delete"_s, u"Delete"_s, u" DELETE"_s, u"DELETE "_s, u"DELETE\n"_s, u"DELETED"_s, u"DELET"_s})
        EXPECT_FALSE(SourceDeletion::confirms(typed)) << typed.toStdString();
}

// With the Profiles folder moved out of the home no profile lies in the home any more: the home, and the folder
// that now holds the profiles, are refused all the same, each for what it is.
TEST_F(SourceDeletionTest, RefusesTheHomeAndTheAppsDataWhereverTheProfilesFolderLies) {
    // The folder and everything in it is removed when this object goes out of scope, so it must
    // outlive the store built on it.
    const QTemporaryDir elsewhere(QDir::tempPath() + u"/quorvel profiles-XXXXXX"_s);
    ASSERT_TRUE(elsewhere.isValid());
    const QString root = makeFolder(elsewhere.path() + u"/Profiles"_s);
    ProfileStore moved(elsewhere.path() + u"/profiles.json"_s, root, clock, recorder.hooks);
    // Were a check to fail, nothing is deleted all the same.
    SourceDeletion movedDeletion(moved, progress, engine,
                                 [](const QString& path) { ADD_FAILURE() << "deleted " << path.toStdString(); });
    Profile current = copy;
    // Both folders exist, so a missing copy can't be the reason for the refusals below.
    current.desktopDir = makeFolder(root + u"/copy/desktop"_s);
    current.codeDir = makeFolder(root + u"/copy/code"_s);

    // The parent holds profiles.json and the Profiles folder, so it is refused with the same
    // reason as the Profiles folder itself.
    for (const auto& [folder, reason] : {std::pair{home(), u"This is your home folder."_s + never},
                                         std::pair{elsewhere.path(), ownData}, std::pair{root, ownData}}) {
        current.importedFrom = folder;
        // `deleteSource` is given only an id, so the profile it looks up must name this folder
        // too.
        moved.setProfiles({current});
        EXPECT_EQ(movedDeletion.blockReason(current), reason) << folder.toStdString();
        // The final step is called without a preceding `check`, so it has to refuse by itself.
        EXPECT_FALSE(movedDeletion.deleteSource(current.id, folder));
        EXPECT_TRUE(files::isFolder(folder));
    }
}

TEST_F(SourceDeletionTest, DeletesTheFolderForGoodAndForgetsIt) {
    ASSERT_TRUE(deletion.check(copy));
    ASSERT_TRUE(deleteAndWait(deletion, copy.id, source));

    // Links are not followed, so even a dangling link left at this path would count as existing.
    EXPECT_FALSE(files::exists(source, files::Links::DoNotFollow));
    // Looks under the name the folder would have in the Trash, to show that it was not merely
    // moved there.
    EXPECT_FALSE(files::exists(trashedItem(u"Claude-Old"_s)));
    EXPECT_TRUE(files::exists(copy.desktopDir));
    EXPECT_EQ(engine.notices, QStringList{u"Deleted the original source folder. “Copy” keeps its own copy."_s});
    EXPECT_TRUE(deletion.error().isEmpty());

    // What was saved, read back from the file.
    ProfileStore reloaded(paths::profilesFileURL(), paths::profilesRootURL(), clock, recorder.hooks);
    EXPECT_EQ(reloaded.profile(copy.id)->importedFrom, std::nullopt);
    EXPECT_EQ(reloaded.profile(copy.id)->name, u"Copy"_s);
    EXPECT_TRUE(reloaded.dismissedImports().contains(source));
}

// Claude's data holds read-only folders (installed extensions); as a normal user they would stop the deletion half-way.
TEST_F(SourceDeletionTest, DeletesASourceWithReadOnlyFoldersAsANormalUser) {
    // Written before the modes change, as a folder without write permission takes no new entries
    // from a normal user.
    writeFile(source + u"/Claude Extensions/ext-1/manifest.json"_s, "{}");
    // Mode 0555 allows listing and entering but not writing, and removing an entry needs write
    // permission on the folder that holds it.
    files::setMode(source + u"/Claude Extensions/ext-1"_s, 0555);
    files::setMode(source + u"/Claude Extensions"_s, 0555);

    // Root passes over these permissions, so run as root the deletion would succeed without
    // dealing with them.
    runUnprivileged([&] {
        EXPECT_TRUE(deleteAndWait(deletion, copy.id, source)) << deletion.error().toStdString();
        EXPECT_FALSE(files::exists(source, files::Links::DoNotFollow));
        EXPECT_EQ(store.profile(copy.id)->importedFrom, std::nullopt);
    });
    // Reached only if the deletion left the folder behind: the write permission is given back so
    // that the test's home can be cleared away.
    if (files::exists(source + u"/Claude Extensions"_s)) {
        files::setMode(source + u"/Claude Extensions"_s, 0755);
        files::setMode(source + u"/Claude Extensions/ext-1"_s, 0755);
    }
}

// A folder of another user's inside the source (left by a Claude once run with another account): a normal user
// could delete everything but it, so nothing is deleted and the refusal names that folder, not the source.
TEST_F(SourceDeletionTest, ASourceHoldingAnotherUsersFolderIsLeftWholeAndThatFolderNamed) {
    // The test is skipped rather than failed for a normal user, who can't change the owner of a
    // file.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    // Emptying a folder needs write permission on that folder, so owning the source around it is
    // not enough to remove what lies in here.
    const QString theirs = source + u"/IndexedDB/https_claude.ai_0.indexeddb.leveldb"_s;
    writeFile(source + u"/Cookies"_s, "cookies");
    writeFile(source + u"/Claude Extensions/ext-1/manifest.json"_s, "{}");
    files::setMode(source + u"/Claude Extensions/ext-1"_s, 0555);
    writeFile(theirs + u"/000003.log"_s, "chats");
    // The file changes owner as well as its folder, after both were written.
    for (const QString& item : {theirs, theirs + u"/000003.log"_s})
        ASSERT_EQ(::chown(QFile::encodeName(item).constData(), 65534, 65534), 0);

    // The same text is expected at both stages; only the start differs, "Can't delete: " from the
    // check and "Couldn't delete: " from the final step.
    const QString reason = paths::homeRelative(theirs) +
                           u": This folder belongs to another user, so what it holds cannot be removed. "
                           u"Nothing was deleted."_s;
    runUnprivileged([&] {
        // Said at the button, before the user types the confirmation, and again at the final step.
        EXPECT_FALSE(deletion.check(copy));
        EXPECT_EQ(deletion.error(), u"Can't delete: "_s + reason);
        // The folder is found before anything is removed, which is what the files read below
        // confirm.
        EXPECT_FALSE(deleteAndWait(deletion, copy.id, source));
        EXPECT_EQ(deletion.error(), u"Couldn't delete: "_s + reason);
        // The profile still names its source, so the deletion can be tried again once the folder
        // is dealt with.
        EXPECT_EQ(store.profile(copy.id)->importedFrom, source);
    });

    EXPECT_EQ(readFile(source + u"/Local State"_s), "{}");
    EXPECT_EQ(readFile(source + u"/Cookies"_s), "cookies");
    EXPECT_EQ(readFile(theirs + u"/000003.log"_s), "chats");
    // Not even made writable on the way.
    EXPECT_EQ(files::mode(source + u"/Claude Extensions/ext-1"_s), 0555u);
    EXPECT_TRUE(engine.notices.isEmpty());
}

TEST_F(SourceDeletionTest, TheFinalStepChecksAgainAndAFailureChangesNothing) {
    ASSERT_TRUE(deletion.check(copy));
    // Claude was started on the folder while the sheet was open.
    engine.foldersInUse = {source};
    // Refused at once, without starting background work, so there is nothing to wait for.
    EXPECT_FALSE(deletion.deleteSource(copy.id, source));
    EXPECT_EQ(deletion.error(), quitFirst);
    EXPECT_TRUE(files::exists(source + u"/Local State"_s));

    // A path other than the one the profile names now is not deleted.
    engine.foldersInUse.clear();
    // This folder exists and no profile uses it; the one thing against it is that it isn't the
    // stored source.
    const QString stale = makeFolder(home() + u"/stale"_s);
    EXPECT_FALSE(deletion.deleteSource(copy.id, stale));
    EXPECT_TRUE(files::exists(stale));

    // The deleting function throws on the background side, and the error must arrive as text in
    // `error()` instead of escaping.
    SourceDeletion failing(store, progress, engine,
                           [](const QString& path) { throw FileError(path, u"Operation not permitted"_s); });
    EXPECT_FALSE(deleteAndWait(failing, copy.id, source));
    // `deleteAndWait` also returns false for a refusal; this text shows that the deletion was
    // started and then failed.
    EXPECT_EQ(failing.error(), u"Couldn't delete: "_s + paths::homeRelative(source) + u": Operation not permitted"_s);
    EXPECT_EQ(store.profile(copy.id)->importedFrom, source);
    EXPECT_TRUE(store.dismissedImports().isEmpty());
    EXPECT_TRUE(engine.notices.isEmpty());
}

// Deleting a large folder takes a while: it runs in the background, so the app goes on answering, and the deletion is
// busy meanwhile and refuses a second one. The outcome comes once the folder is gone, also when the page that asked
// for it has gone by then.
TEST_F(SourceDeletionTest, TheFolderIsDeletedInTheBackgroundWhileTheDeletionIsBusy) {
    // Starts with no permits, so the deleting function waits until the test releases one. That
    // holds the deletion at a known point.
    QSemaphore gate;
    // Atomic because the background thread sets it while the test reads it.
    std::atomic<bool> removed{false};
    const auto slowly = [&gate, &removed](const QString& path) {
        (void)gate.tryAcquire(1, 5000);
        // Runs after the wait, with a limit of 5000 ms there so that a test that never releases
        // the gate still ends.
        files::removeWholeItem(path);
        removed = true;
    };
    SourceDeletion slow(store, progress, engine, slowly);
    // Created before the deletion starts, as a spy doesn't see signals sent earlier.
    QSignalSpy busyChanges(&slow, &SourceDeletion::busyChanged);

    ASSERT_TRUE(slow.deleteSource(copy.id, source));
    EXPECT_TRUE(slow.busy());
    EXPECT_FALSE(removed);
    // Refused because the first deletion is still held at the gate, although the folder exists and
    // the profile still names it.
    EXPECT_FALSE(slow.deleteSource(copy.id, source));
    EXPECT_TRUE(engine.notices.isEmpty());
    gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&slow] { return !slow.busy(); }, hangDeadlineMs));
    // One change when it becomes busy and one when it ends; the refused second call adds none.
    EXPECT_EQ(busyChanges.count(), 2);
    EXPECT_FALSE(files::exists(source, files::Links::DoNotFollow));
    EXPECT_EQ(store.profile(copy.id)->importedFrom, std::nullopt);
    EXPECT_EQ(engine.notices, QStringList{u"Deleted the original source folder. “Copy” keeps its own copy."_s});

    // The page goes while the folder is deleted.
    const QString another = makeFolder(home() + u"/Library/Application Support/Claude-Another"_s);
    // The stored profile lost its source above, so it gets a new one for the second half.
    copy.importedFrom = another;
    store.update(copy);
    // Still true from the first deletion, which also used up the permit, so the gate is closed
    // again.
    removed = false;
    auto gone = std::make_unique<SourceDeletion>(store, progress, engine, slowly);
    ASSERT_TRUE(gone->deleteSource(copy.id, another));
    // Destroyed before the gate opens, so the folder still has to be deleted and the outcome
    // recorded without this object.
    gone.reset();
    gate.release();
    // There is no object left to ask whether it is busy, so the second notice, after the one from
    // the first half, marks the end.
    ASSERT_TRUE(QTest::qWaitFor([this] { return engine.notices.size() == 2; }, hangDeadlineMs));
    EXPECT_TRUE(removed);
    EXPECT_EQ(store.profile(copy.id)->importedFrom, std::nullopt);
    EXPECT_TRUE(store.dismissedImports().contains(another));
}

// The source the profile names is itself a link to a real folder. The deletion must act on the
// link without following it, so the data behind it survives, and the notice says so instead of
// claiming that a folder was deleted.
TEST_F(SourceDeletionTest, ASourceThatIsALinkLosesOnlyTheLink) {
    const QString link = home() + u"/Library/Application Support/Claude-Linked"_s;
    makeLink(source, link);
    copy.importedFrom = link;
    // The final step compares the path with the stored source, so the link has to be stored before
    // it is passed on.
    store.update(copy);

    ASSERT_TRUE(deleteAndWait(deletion, copy.id, link));

    // Asks about the path itself; a plain existence check would follow the link to the folder that
    // is still there.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(source + u"/Local State"_s), "{}");
    EXPECT_EQ(engine.notices, QStringList{u"Removed the link ~/Library/Application Support/Claude-Linked. The folder "
                                          "it points to was not deleted. “Copy” keeps its own copy."_s});
    // The profile forgets the link just as it would forget a deleted folder.
    EXPECT_EQ(store.profile(copy.id)->importedFrom, std::nullopt);
}
