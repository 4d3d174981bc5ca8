/*
 * Takes a profile's removal from the question through the wait for its app, a job or a copy to the
 * teardown, and checks both what was done and what the user is told. The teardown logs its calls
 * in order and can be made to fail for chosen paths, the engine collects notices and quit
 * requests, and timers fire only when a test says so. Folders and the Trash are looked up on disk.
 * The logs grow over a whole test, so tests that compare a complete list clear them after their
 * setup where needed.
 */
#include "removal_fixture.h"

#include "claude_code_process.h"
#include "file_size_limit.h"
#include "hang_deadline.h"
#include "test_home.h"
#include "unprivileged_run.h"

#include "platform/file_ops.h"
#include "profiles/app_paths.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/app_copy/runtime_manager.h"
#include "platform/property_list.h"
#include "runtime/dock/dock_list.h"
#include "runtime/dock/dock_tiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testsupport;
using namespace Qt::StringLiterals;

namespace {

const QString keepText = u"Remove from List Only (keep the data on disk)"_s;
const QString trashText = u"Remove and Move Its Data to the Trash"_s;

// The log entry for taking the profile's tiles out of the Dock: the app copy's path first, then
// the launcher's, joined by "|". Paths of stray tiles follow after another "|".
QString unpinCall(const Profile& profile) {
    return u"unpin "_s + RuntimeManager::copyAppPath(profile) + u'|' + launcherPath(profile);
}

} // namespace

class ProfileRemovalTest : public RemovalTest {
protected:
    // Fires the waiting quit check and lets the refresh that follows it run.
    void fireQuitCheck() {
        // Read before the timer fires, so that a refresh that runs during the firing counts too;
        // read afterwards, it would leave the wait below running to its deadline.
        const int before = engine.refreshes;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(timers.fireLatest());
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine.refreshes > before; }, hangDeadlineMs));
    }
};

TEST_F(ProfileRemovalTest, TheConfirmationOffersTheTrashOnlyForAProfileWithAnAppOwnedFolder) {
    const Profile created = addCreated(u"Work"_s);
    const Profile adopted =
        addProfile(u"Home"_s, home() + u"/Library/Application Support/Claude"_s, home() + u"/.claude"_s);
    // Its Desktop folder lies outside the app's own folders and its Code folder inside them: one
    // owned folder is enough for the Trash to be offered.
    const Profile mixed = addProfile(u"Half"_s, home() + u"/.claude-half"_s, store.newFolders(u"Half"_s).codeDir);

    const AlertRequest request = removal.confirmation(created);
    EXPECT_EQ(request.message, u"Remove “Work”?"_s);
    EXPECT_EQ(request.informativeText,
              u"Your original Claude folders are never touched. Trash only moves folders that Quorvel created itself; "
              "a folder you adopted in place is never trashed, only unlinked. A running profile is quit first."_s);
    EXPECT_EQ(request.buttons, (QStringList{trashText, keepText, u"Cancel"_s}));
    // The index moves with the list: Cancel is 2 behind two ways to remove and 1 when the Trash is
    // not offered.
    EXPECT_EQ(request.cancelButton, 2);
    // No button's index, so none of the choices is the default.
    EXPECT_EQ(request.defaultButton, -1);
    EXPECT_EQ(removal.confirmation(adopted).buttons, (QStringList{keepText, u"Cancel"_s}));
    EXPECT_EQ(removal.confirmation(adopted).cancelButton, 1);
    EXPECT_EQ(removal.confirmation(mixed).buttons, (QStringList{trashText, keepText, u"Cancel"_s}));
    // The title names the profile on one line.
    EXPECT_EQ(removal.confirmation(addCreated(u"Line one\r\nLine two"_s)).message, u"Remove “Line one Line two”?"_s);
}

TEST_F(ProfileRemovalTest, TheAnswerChoosesTheRemoval) {
    const struct {
        const char* what;
        bool created;
        // An index into the buttons, or -1 for a closed question. The same number means different
        // things: 1 is "list only" for a created profile and Cancel for an adopted one.
        int answer;
        bool removed;
        bool trashed;
    } cases[] = {
        {"trash offered, Trash", true, 0, true, true},    {"trash offered, list only", true, 1, true, false},
        {"trash offered, Cancel", true, 2, false, false}, {"trash offered, closed", true, -1, false, false},
        {"adopted, list only", false, 0, true, false},    {"adopted, Cancel", false, 1, false, false},
    };
    int index = 0;
    for (const auto& c : cases) {
        const QString name = u"P%1"_s.arg(index++);
        // Each case gets its own name, P0 to P5, because the profiles of the cancelled cases stay
        // in the store and kept folders stay on disk.
        const Profile profile =
            c.created ? addCreated(name) : addProfile(name, home() + u"/adopted/"_s + name, home() + u"/.claude"_s);
        FakePrompter prompter;
        prompter.answers = {c.answer};
        removal.confirmAndRemove(profile.id, prompter);
        EXPECT_EQ(prompter.asked.size(), 1) << c.what;
        // The list and the disk are checked apart, since "list only" takes the profile out of the
        // list and leaves its folder.
        EXPECT_EQ(stored(profile), !c.removed) << c.what;
        EXPECT_EQ(files::exists(profile.desktopDir), !c.trashed) << c.what;
    }
}

TEST_F(ProfileRemovalTest, ARemovalTearsDownInOrderAndSaysWhatBecameOfTheData) {
    const QString profiles = u"~/Library/Application Support/Quorvel/Profiles"_s;
    const struct {
        const char* what;
        bool created;
        bool trash;
        // Relative to the profile's base folder; "." for the base folder itself.
        QStringList failing;
        // The attempts in their order, the failing ones included: the two folders first, then the
        // base folder that holds them.
        QStringList trashed;
        // "<base>" stands for the name of the profile's base folder.
        QString notice;
    } cases[] = {
        {"list only", true, false, {}, {}, u"Removed “Work” from the list. Its data folders were kept."_s},
        {"trash",
         true,
         true,
         {},
         {u"desktop"_s, u"code"_s, u"."_s},
         u"Removed “Work” and moved its data to the Trash."_s},
        {"trash, adopted in place",
         false,
         true,
         {},
         {},
         u"Removed “Work”. Its data lives in your original Claude folders, so nothing was trashed."_s},
        // A folder that could not go alone went to the Trash with its parent.
        {"trash, one folder fails alone",
         true,
         true,
         {u"code"_s},
         {u"desktop"_s, u"code"_s, u"."_s},
         u"Removed “Work” and moved its data to the Trash."_s},
        {"trash, one folder and its parent fail",
         true,
         true,
         {u"code"_s, u"."_s},
         {u"desktop"_s, u"code"_s, u"."_s},
         u"Removed “Work”, but some data could not be moved to the Trash: code: Permission denied; <base>: "_s
         u"Permission denied. “desktop” is in the Trash. Look in Finder: "_s +
             profiles + u"."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Profile work = c.created ? addCreated(u"Work"_s)
                                       : addProfile(u"Work"_s, home() + u"/own/desktop"_s, home() + u"/.claude"_s);
        const Profile other = addCreated(u"Other"_s);
        const QString base = QFileInfo(work.desktopDir).path();
        writeFile(RuntimeManager::copyAppPath(work) + u"/Contents/Info.plist"_s);
        for (const QString& item : c.failing)
            teardown.failingTrash.insert(item == u"."_s ? base : base + u'/' + item);
        // Whatever the setup logged must not count, as the complete lists are compared below.
        teardown.calls.clear();
        engine.notices.clear();
        // Has to be connected before remove(), which is finished when it returns here because the
        // profile is not running.
        QSignalSpy removed(&removal, &ProfileRemoval::removed);

        removal.remove(work.id, c.trash);

        // The Dock tile goes first, while the app copy and the launcher it points at still exist.
        // The data follows only after both are removed, and the profiles that remain are synced
        // last.
        QStringList expected{unpinCall(work), u"removeAppCopy Work"_s, u"removeLauncher Work"_s};
        for (const QString& item : c.trashed)
            expected.append(u"trash "_s + (item == u"."_s ? base : base + u'/' + item));
        expected.append(u"sync Other"_s);
        EXPECT_EQ(teardown.calls, expected);
        EXPECT_EQ(engine.notices, QStringList{QString(c.notice).replace(u"<base>"_s, QFileInfo(base).fileName())});
        EXPECT_FALSE(stored(work));
        EXPECT_TRUE(stored(other));
        ASSERT_EQ(removed.size(), 1);
        EXPECT_EQ(removed[0][0].toUuid(), work.id);
        EXPECT_FALSE(files::exists(RuntimeManager::copyFolder(work)));
        // The Desktop folder fails in none of the cases, so it is gone whenever trashing was tried
        // at all.
        EXPECT_EQ(files::exists(work.desktopDir), c.trashed.isEmpty());
        // In the last case "code" and "." both fail, so the base folder stays although "desktop"
        // has left it. When only "code" fails, the base folder still goes and takes it along.
        EXPECT_EQ(files::exists(base), c.trashed.isEmpty() || c.failing.contains(u"."_s));
        EXPECT_TRUE(files::exists(other.desktopDir));

        // Every case starts with no Other in the store, no failing paths and an empty Trash; a
        // second Other would add to the syncs, and taken names in the Trash would change those of
        // the next items.
        store.remove(other.id);
        teardown.failingTrash.clear();
        files::tryRemoveItem(home() + u"/own"_s);
        files::tryRemoveItem(home() + u"/.local/share/Trash"_s);
    }
}

// The list cannot be saved (a full disk): the profile would come back at the next start, so the notice says that
// instead of a removal that went through.
TEST_F(ProfileRemovalTest, ARemovalThatCannotBeSavedIsNotToldAsDone) {
    const Profile work = addCreated(u"Work"_s);
    engine.notices.clear();
    {
        // No file may grow beyond 16 bytes, too few for the profile list. The limit ends with this
        // block, so the checks run without it.
        const FileSizeLimit fullDisk(16);
        removal.remove(work.id, false);
    }
    // The complete list is compared: a "Removed" notice beside this one would fail the test.
    EXPECT_EQ(engine.notices, QStringList{u"The profiles shown here couldn't be saved (File too large). profiles.json "
                                          u"is as it was. “Work” comes back at the next start."_s});
}

TEST_F(ProfileRemovalTest, TheTrashGetsTheFoldersUnderUniqueNamesWithTheirRecords) {
    const Profile work = addCreated(u"Work"_s);
    const QString base = QFileInfo(work.desktopDir).path();
    // Neither of the profile's two folders, so it can reach the Trash only inside the base folder.
    writeFile(base + u"/desktop.backup-20260101-120000/Local State"_s, "old");
    // Something of the same name was trashed before.
    writeFile(trashedItem(u"desktop"_s) + u"/earlier"_s, "earlier");
    // A trashed item is a pair: the item under files and its record of the same name under info.
    // With both present the name "desktop" is taken, and the new folder has to get another.
    writeFile(trashInfo(u"desktop"_s), "[Trash Info]\nPath=/elsewhere/desktop\nDeletionDate=2026-01-01T00:00:00\n");

    removal.remove(work.id, true);

    EXPECT_FALSE(files::exists(base));
    // Only the profile's own base folder goes; the folder that holds those of all profiles stays.
    EXPECT_TRUE(files::isFolder(paths::profilesRootURL()));
    EXPECT_EQ(readFile(trashedItem(u"desktop"_s) + u"/earlier"_s), "earlier");
    // Keyed by the path an item had before, with its place in the Trash as the value, so items are
    // found whatever name they were given.
    const QMap<QString, QString> trashed = trashedItems();
    ASSERT_TRUE(trashed.contains(work.desktopDir)) << trashed.keys().join(u", "_s).toStdString();
    EXPECT_NE(trashed[work.desktopDir], trashedItem(u"desktop"_s));
    EXPECT_EQ(readFile(trashed[work.desktopDir] + u"/Local State"_s), "{}");
    EXPECT_EQ(readFile(trashed.value(work.codeDir) + u"/settings.json"_s), "{}");
    EXPECT_EQ(readFile(trashed.value(base) + u"/desktop.backup-20260101-120000/Local State"_s), "old");
    const QByteArray info = readFile(trashInfo(QFileInfo(trashed.value(base)).fileName()));
    EXPECT_TRUE(info.startsWith("[Trash Info]\n")) << info.constData();
    EXPECT_TRUE(info.contains("\nDeletionDate=")) << info.constData();
}

// A Trash whose "info" folder root made: the removal ends at once with the reason, and the data stays where it was.
TEST_F(ProfileRemovalTest, ATrashThatCannotBeWrittenEndsTheRemovalWithTheReason) {
    const Profile work = addCreated(u"Work"_s);
    const QString base = QFileInfo(work.desktopDir).path();
    const QString info = makeFolder(QFileInfo(trashInfo(u"x"_s)).path());
    makeFolder(QFileInfo(trashedItem(u"x"_s)).path());
    // Readable but not writable. Root is not held back by mode bits, which is why the removal runs
    // inside unprivilegedValue.
    files::setMode(info, 0555);

    const QByteArray notice = unprivilegedValue(
        [&] {
            removal.remove(work.id, true);
            // The profile leaves the list even though its data could not be moved. This is checked
            // inside the callback, from which only the notices are handed back.
            EXPECT_FALSE(stored(work));
            return engine.notices.join(u'\n').toUtf8();
        },
        20000);
    files::setMode(info, 0755);

    const QString reason = u"the Trash folder “"_s + info + u"” cannot be written to (Permission denied)"_s;
    // The same reason stands three times, for "desktop", for "code" and for the base folder: after
    // the first failure the others are still tried.
    EXPECT_EQ(QString::fromUtf8(notice), u"Removed “Work”, but some data could not be moved to the Trash: desktop: "_s +
                                             reason + u"; code: "_s + reason + u"; "_s + QFileInfo(base).fileName() +
                                             u": "_s + reason + u". Look in Finder: "_s +
                                             paths::homeRelative(paths::profilesRootURL()) + u"."_s);
    EXPECT_EQ(readFile(work.desktopDir + u"/Local State"_s), "{}");
    EXPECT_EQ(readFile(work.codeDir + u"/settings.json"_s), "{}");
    // No record may be left behind for an item that never arrived.
    EXPECT_TRUE(QDir(info).isEmpty());
}

TEST_F(ProfileRemovalTest, AnotherProfilesFolderUnderTheParentSurvives) {
    const Profile work = addCreated(u"Work"_s);
    const QString base = QFileInfo(work.desktopDir).path();
    // This one lies beside Work's folders and so holds back the base folder, but neither "desktop"
    // nor "code".
    const Profile lodger = addProfile(u"Lodger"_s, base + u"/lodger"_s, home() + u"/.claude-lodger"_s);
    // And one adopted in place inside Work's own Desktop folder: that folder must stay too.
    const Profile nested = addProfile(u"Nested"_s, work.desktopDir + u"/nested"_s, home() + u"/.claude-nested"_s);

    removal.remove(work.id, true);

    EXPECT_FALSE(stored(work));
    EXPECT_EQ(readFile(lodger.desktopDir + u"/Local State"_s), "{}");
    EXPECT_EQ(readFile(nested.desktopDir + u"/Local State"_s), "{}");
    EXPECT_FALSE(files::exists(work.codeDir));
    // Not even tried: moving either folder would have taken another profile's data along.
    EXPECT_FALSE(teardown.calls.contains(u"trash "_s + base));
    EXPECT_FALSE(teardown.calls.contains(u"trash "_s + work.desktopDir));
    // Only "desktop" is reported as kept, with the profile that holds it back. That the base
    // folder stays for Lodger is not mentioned.
    EXPECT_EQ(engine.notices, QStringList{u"Removed “Work”, but some data could not be moved to the Trash: desktop: "
                                          "another profile, “Nested”, keeps its data inside it. “code” is in the "
                                          "Trash. Look in Finder: ~/Library/Application Support/Quorvel/Profiles."_s});
}

// As a normal user: a read-only Desktop folder cannot be moved into the Trash on its own (moving a folder elsewhere
// writes to it), but it goes there inside its parent, and the report says so.
TEST_F(ProfileRemovalTest, AFolderThatCannotGoAloneButGoesWithItsParentIsReportedAsInTheTrash) {
    const Profile work = addCreated(u"Work"_s);
    const QString base = QFileInfo(work.desktopDir).path();
    files::setMode(work.desktopDir, 0555);

    const QByteArray notice = unprivilegedValue(
        [&] {
            removal.remove(work.id, true);
            // The folder is first tried alone. That attempt fails, and the one for its parent then
            // carries it along.
            EXPECT_TRUE(teardown.calls.contains(u"trash "_s + work.desktopDir));
            return engine.notices.join(u'\n').toUtf8();
        },
        20000);

    EXPECT_EQ(QString::fromUtf8(notice), u"Removed “Work” and moved its data to the Trash."_s);
    EXPECT_FALSE(files::exists(base));
    const QMap<QString, QString> trashed = trashedItems();
    ASSERT_TRUE(trashed.contains(base)) << trashed.keys().join(u", "_s).toStdString();
    // It has no record of its own, so it can only be restored with the base folder, in which it
    // keeps its name.
    EXPECT_FALSE(trashed.contains(work.desktopDir));
    const QString desktop = trashed[base] + u"/desktop"_s;
    EXPECT_EQ(readFile(desktop + u"/Local State"_s), "{}");
    // Without write permission on the folder, a normal user could not delete the file in it when
    // the test home is cleared.
    files::setMode(desktop, 0755);
}

TEST_F(ProfileRemovalTest, ARunningProfileIsRemovedOnceItHasQuit) {
    const Profile work = addCreated(u"Work"_s);
    engine.running = {work.id};
    // The first two looks still find the app running; the third refresh empties the list, so the
    // third look goes on to the removal.
    engine.onRefresh = [&](int refreshes) {
        if (refreshes == 3)
            engine.running.clear();
    };

    removal.remove(work.id, false);
    EXPECT_EQ(engine.quits, QList<QUuid>{work.id});
    EXPECT_EQ(engine.notices, QStringList{u"Quitting “Work” before removing…"_s});
    EXPECT_TRUE(removal.isWaiting(work.id));
    // Nothing is taken apart while the app may still run, not even the Dock tile.
    EXPECT_TRUE(teardown.calls.isEmpty());

    for (int check = 0; check < 3; ++check)
        fireQuitCheck();

    // One timer from remove() and one after each of the two looks that found the app running; the
    // third look sets none.
    EXPECT_EQ(timers.intervals(), (QList<double>{0.25, 0.25, 0.25}));
    EXPECT_EQ(timers.pending(), 0);
    EXPECT_FALSE(removal.isWaiting(work.id));
    EXPECT_FALSE(stored(work));
    EXPECT_EQ(engine.notices.last(), u"Removed “Work” from the list. Its data folders were kept."_s);
}

TEST_F(ProfileRemovalTest, AProfileThatNeverQuitsStaysAfterSixtyLooks) {
    const Profile work = addCreated(u"Work"_s);
    engine.running = {work.id};
    removal.remove(work.id, true);

    for (int check = 0; check < 60; ++check)
        fireQuitCheck();

    // The sixtieth look is the last: it gives up and sets no further timer, and the profile is
    // free to be removed again.
    EXPECT_EQ(engine.refreshes, 60);
    EXPECT_EQ(timers.pending(), 0);
    EXPECT_FALSE(removal.isWaiting(work.id));
    EXPECT_TRUE(stored(work));
    EXPECT_TRUE(files::exists(work.desktopDir));
    // Giving up leaves the profile whole, since the teardown had not begun.
    EXPECT_TRUE(teardown.calls.isEmpty());
    EXPECT_EQ(engine.notices.last(), u"“Work” didn't quit. Save your work, quit it, then remove it."_s);
}

TEST_F(ProfileRemovalTest, ASecondRemoveDuringTheWaitAndARemoveDuringACopyAreRefused) {
    const Profile work = addCreated(u"Work"_s);
    engine.running = {work.id};
    removal.remove(work.id, false);

    FakePrompter prompter;
    // The answer would choose the Trash if the question were asked, so an empty asked list shows
    // that the refusal comes before the question.
    prompter.answers = {0};
    removal.confirmAndRemove(work.id, prompter);
    removal.remove(work.id, true);
    EXPECT_TRUE(prompter.asked.isEmpty());
    // Still one quit request and one timer: the second removal neither joins the wait nor starts
    // its own.
    EXPECT_EQ(engine.quits.size(), 1);
    EXPECT_EQ(timers.pending(), 1);

    // A copy that starts during the wait stops the removal when the profile has quit.
    progress.start(u"Duplicating “Work”"_s);
    engine.running.clear();
    // The app has quit by this look, but the copy is tested for again after the wait, and the
    // removal ends instead of going on later by itself.
    fireQuitCheck();
    EXPECT_TRUE(stored(work));
    EXPECT_EQ(engine.notices.last(), u"Another copy is still running."_s);
    EXPECT_FALSE(removal.isWaiting(work.id));

    // And while it runs, nothing is asked and nothing removed.
    removal.confirmAndRemove(work.id, prompter);
    removal.remove(work.id, false);
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_TRUE(stored(work));
    EXPECT_TRUE(teardown.calls.isEmpty());

    progress.finish();
    // The refused attempts left nothing behind that would block a new one.
    removal.remove(work.id, false);
    EXPECT_FALSE(stored(work));
}

// A job of the profile is running when it is removed (a rename being applied writes the launcher under the new name
// once its background work is done): the removal waits for it, then removes the profile as the job left it, so that
// nothing the job wrote stays behind.
TEST_F(ProfileRemovalTest, ARemovalWaitsForTheProfilesRunningJobAndRemovesWhatItLeft) {
    const Profile work = addCreated(u"Work"_s);
    std::function<void()> finishRename;
    // The job counts as running until finished is called; keeping the rest in finishRename lets
    // the test choose that moment.
    jobs.run(work.id, [&](std::function<void()> finished) {
        // finished is copied because the parameter is gone once this callback returns, while the
        // test's own variables outlive the call.
        finishRename = [&, finished] {
            if (std::optional<Profile> renamed = store.profile(work.id)) {
                renamed->name = u"Work XY"_s;
                store.update(*renamed);
            }
            teardown.calls.append(u"launcher written"_s);
            finished();
        };
    });

    // The app is not running here, so the job alone makes the removal wait.
    removal.remove(work.id, false);
    EXPECT_TRUE(stored(work));
    EXPECT_TRUE(removal.isWaiting(work.id));
    EXPECT_TRUE(teardown.calls.isEmpty());
    // A second removal meanwhile adds nothing.
    removal.remove(work.id, false);

    // The call to finished carries the removal through before it returns, so the checks need no
    // event loop.
    finishRename();
    EXPECT_FALSE(stored(work));
    EXPECT_FALSE(removal.isWaiting(work.id));
    ASSERT_GE(teardown.calls.size(), 4);
    EXPECT_EQ(teardown.calls.first(), u"launcher written"_s);
    // The removal reads the profile from the store again after the wait. With the name it had when
    // remove() was called, it would look for the launcher of "Work" and leave the one of "Work
    // XY".
    EXPECT_TRUE(teardown.calls.contains(u"removeLauncher Work XY"_s));
    // Once only, although remove() was called twice during the wait.
    EXPECT_EQ(teardown.calls.count(u"removeAppCopy Work XY"_s), 1);
    EXPECT_EQ(engine.notices, QStringList{u"Removed “Work XY” from the list. Its data folders were kept."_s});
}

// The profile's Claude Code (a process whose environment names the Code folder) would go on writing into the folder
// moved to the Trash, or make it again: a removal with the data is refused, naming it; one from the list only is not.
TEST_F(ProfileRemovalTest, ARemovalWithTheDataIsRefusedWhileTheProfilesClaudeCodeRuns) {
    const Profile work = addCreated(u"Work"_s);
    // Stands in for Claude Code: a "sleep" whose environment names the Code folder. It is
    // recognised by that and not by its program name.
    const std::unique_ptr<QProcess> claudeCode = testsupport::startClaudeCodeOf(work.codeDir);
    ASSERT_EQ(claudeCode->state(), QProcess::Running);

    removal.remove(work.id, true);
    EXPECT_EQ(engine.notices, QStringList{u"“sleep” (process %1) uses the Claude Code folder of “Work”. Quit it first, "
                                          u"then remove the profile."_s.arg(claudeCode->processId())});
    EXPECT_TRUE(stored(work));
    EXPECT_TRUE(files::exists(work.codeDir));
    EXPECT_TRUE(teardown.calls.isEmpty());

    // The process still runs, but the folder stays where it is, so nothing is pulled from under
    // it.
    removal.remove(work.id, false);
    EXPECT_FALSE(stored(work));
    EXPECT_TRUE(files::exists(work.codeDir));
    claudeCode->kill();
    // The process has to be over before its QProcess is destroyed.
    claudeCode->waitForFinished();
}

// A tile of the profile's launcher left pointing where the launcher no longer is (the launcher deleted by hand, or
// moved by a write that was cut off) goes with the profile too, so no tile of a removed profile points at nothing.
TEST_F(ProfileRemovalTest, TheLaunchersTileWhereTheLauncherNoLongerIsGoesWithTheProfile) {
    const Profile work = addCreated(u"Work"_s);
    // Differs from launcherPath(work), and nothing is created there.
    const QString gone = paths::launchersURL() + u"/Claude Former.app"_s;
    // Another app's tile, which has to survive the rewrite of the Dock list unchanged.
    const QVariantMap filesTile = dockFileTile(u"/Applications/Files.app"_s, u"Files"_s, std::nullopt);
    files::createFolders(home() + u"/Library/Preferences"_s);
    plist::writeFile(
        home() + u"/Library/Preferences/com.apple.dock.plist"_s,
        QVariantMap{{u"persistent-apps"_s,
                     QVariantList{filesTile, dockFileTile(gone, u"Claude Former"_s, launcherBundleIdentifier(work))}}},
        plist::Format::Binary);

    removal.remove(work.id, false);

    ASSERT_FALSE(teardown.calls.isEmpty());
    // The stray path is taken out in the same call as the profile's usual two, behind them.
    EXPECT_EQ(teardown.calls.first(), unpinCall(work) + u'|' + gone);
    EXPECT_EQ(currentDockApps(), QVariantList{filesTile});
}
