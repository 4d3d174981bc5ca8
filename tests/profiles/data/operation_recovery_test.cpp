/*
 * Cuts data operations off midway and checks what the next start of the app makes of the record
 * they leave: an unfinished copy is removed, an unfinished replacement goes back to its previous
 * data, and a finished operation is left alone. CutOffTest runs ProfileData in a child process
 * that ends at a chosen move, copy or save. The parent then calls nextStart() and compares
 * folders, stored profiles and notices. What the child did reaches the parent through the disk, so
 * the parent's `store` still holds the list from before the operation. The other tests cover
 * operations that end in the app, hand-written records, unreadable ones and one still held.
 */
#include "platform/data_copy.h"
#include "platform/file_ops.h"
#include "platform/held_file.h"
#include "profiles/app_paths.h"
#include "profiles/data/operation_record.h"
#include "profiles/data/operation_recovery.h"
#include "profiles/data/profile_data.h"

#include "data_fixture.h"
#include "killed_run.h"
#include "unprivileged_run.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::entriesOf;
using testsupport::home;
using testsupport::readFile;
using testsupport::Reply;
using testsupport::writeFile;
using Kind = OperationRecord::Kind;

namespace {

// Every file below the folder, by its path relative to it, with its content; links are listed with their target.
QMap<QString, QByteArray> contentsBelow(const QString& folder, const QStringList& leftOut = {}) {
    QMap<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The extra 1 drops the slash after the folder, so that /a/b/c below /a/b becomes "c".
        const QString relative = path.mid(folder.size() + 1);
        // The entries of leftOut are plain prefixes of the relative path. "desktop." leaves out
        // desktop.backup-20250314-092653 and all below it, but keeps desktop/Local State.
        if (std::any_of(leftOut.cbegin(), leftOut.cend(), [&](const QString& p) { return relative.startsWith(p); }))
            continue;
        const QFileInfo info = it.fileInfo();
        // Links are asked for first because isFile() follows a link and would list the target's
        // content as if it stood here. Folders get a trailing slash and no content, so that an
        // empty folder that appears or vanishes also shows in a comparison.
        if (info.isSymLink())
            contents.insert(relative, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isFile())
            contents.insert(relative, readFile(path));
        else
            contents.insert(relative + u'/', {});
    }
    return contents;
}

// Sees the disk as a new start of the app would. Both nextStart() and storedProfiles() build a
// ProfileStore of their own from profiles.json, so a change that sits only in the memory of the
// fixture's `store` does not count as saved.
class OperationRecoveryTest : public testsupport::DataFixture {
protected:
    // ProfileData is not told this path, yet the tests look here for the records it writes. If the
    // app's folder for records moves, this must move with it, or cutOffAt() fails for want of a
    // record.
    QString operations = dataFolder + u"/Operations"_s;

    // The next start of the app as far as data operations go: the profile list read afresh from its file, then the
    // records left behind undone. Gives what the start tells the user.
    QStringList nextStart() {
        ProfileStore started(dataFolder + u"/profiles.json"_s, profilesRoot, clock, recorder.hooks);
        return recoverDataOperations(started, operations);
    }

    QList<Profile> storedProfiles() {
        return ProfileStore(dataFolder + u"/profiles.json"_s, profilesRoot, clock, recorder.hooks).profiles();
    }

    // A record as a process that ended would have left it.
    void leaveRecord(const OperationRecord& record) {
        // The random name gives each record a file of its own. The .json ending is the one the
        // other records in these tests carry.
        writeFile(operations + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".json"_s,
                  operationRecordToJson(record));
    }

    QStringList recordsLeft() const { return entriesOf(operations); }
};

// Where an operation is cut off: at a call of one of its steps that a test can reach.
enum class Step { move, copy, save };
enum class When { before, half, after };
// The pairs in use are move with before, copy with any of the three, and save with after. A move
// with half or after would never end the child, and for save neither `call` nor `when` is looked
// at. `call` counts from 1.
struct Moment {
    const char* what;
    Step step;
    int call;
    When when;
};

// The first move or copy is the Desktop folder's and the second the Code folder's. The save is the
// turning point: at each moment before it the next start must undo the operation, and once the
// list is saved it must leave the result in place.
const Moment moments[] = {
    {"before the first folder is moved aside", Step::move, 1, When::before},
    {"between the two moves aside", Step::move, 2, When::before},
    {"before the copy", Step::copy, 1, When::before},
    {"in the Desktop folder's copy", Step::copy, 1, When::half},
    {"between the two copies", Step::copy, 2, When::before},
    {"in the Code folder's copy", Step::copy, 2, When::half},
    {"after both copies", Step::copy, 2, When::after},
    {"once the profile list is saved", Step::save, 1, When::after},
};

// Ends a whole process instead of throwing, because ProfileData handles an exception from a copy
// as a failure and puts things back itself. Only a process that is gone leaves its folders half
// done and its record behind.
class CutOffTest : public OperationRecoveryTest {
protected:
    // In a child process: runs the operation with each step counted, and ends the process at the moment.
    void cutOffAt(const Moment& moment, const std::function<void(ProfileData&)>& start) {
        // The counters, the replaced rename and the hook are set up in the child and end with it.
        // The parent's nextStart() therefore moves folders with nothing counted or cut off.
        const bool killed = testsupport::runUntilKilled([&] {
            int moves = 0;
            files::detail::setNoReplaceRename([&](const QByteArray& from, const QByteArray& to) {
                // The step is compared first, so calls are counted only when the moment is a move.
                // For other moments `now` stays false and the moves go through.
                const bool now = moment.step == Step::move && ++moves == moment.call;
                if (now && moment.when == When::before)
                    testsupport::cutOff();
                // Moves that are not cut off are really done, and with the same rule as in the
                // app: RENAME_NOREPLACE makes the call fail with EEXIST where the target exists,
                // instead of writing over it.
                return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
            });
            int copies = 0;
            CopyRunner runner(progress, [&](const QString& source, const QString& destination) {
                const bool now = moment.step == Step::copy && ++copies == moment.call;
                if (now && moment.when == When::before)
                    testsupport::cutOff();
                // Leaves a destination with one file whose content, "half", belongs to neither the
                // old data nor the new. If it is still in the profile's place after the next
                // start, the comparison of contents shows it.
                if (now && moment.when == When::half) {
                    writeFile(destination + u"/Local State"_s, "half");
                    testsupport::cutOff();
                }
                files::copyDataItem(source, destination);
                // With `now` set, this point is reached for When::after alone, as the other two
                // have ended the process above.
                if (now)
                    testsupport::cutOff();
            });
            // The tests count on this hook being called once the profile list is on disk. It is
            // installed after the test has set up its profiles, so the first call comes from the
            // operation itself, and that call ends the process.
            recorder.hooks.noteLocalChange.install([&] {
                if (moment.step == Step::save)
                    testsupport::cutOff();
            });
            ProfileData data(store, runner, clock);
            // The operation goes on in the event loop after start() returns. The wait keeps that
            // loop running, and its condition never holds, so a moment that is not reached within
            // 30 seconds lets the child run to its end and fails the test.
            start(data);
            (void)QTest::qWaitFor([] { return false; }, 30000);
        });
        // A failed ASSERT leaves only this function, not the test that called it, so callers must
        // wrap the call in ASSERT_NO_FATAL_FAILURE. The record has to be there even before the
        // first move or copy: a step taken ahead of its record could not be undone.
        ASSERT_TRUE(killed) << moment.what;
        ASSERT_FALSE(recordsLeft().isEmpty()) << moment.what << ": the operation left no record";
    }
};

// Each round has to begin with the profile Personal alone, in the list and in the profiles folder.
// The undone rounds get there through the recovery that is being tested, and the finished ones
// through the cleanup in their branch.
TEST_F(CutOffTest, AnImportOrDuplicateCutOffAtAnyMomentLeavesNoFolderThatNoProfileNames) {
    const Profile personal = addProfile(u"Personal"_s, u"personal"_s);
    const ImportCandidate candidate =
        makeCandidate(u"Claude"_s, home() + u"/claude/desktop"_s, home() + u"/claude/code"_s);
    // `notice` is what the next start says when it undoes the operation. `added` and `addedData`
    // are the name and the Local State content of the new profile when the operation had finished.
    struct Operation {
        const char* what;
        std::function<void(ProfileData&)> start;
        QString notice;
        QString added;
        QByteArray addedData;
    };
    const Operation operations[] = {
        {"import",
         [&](ProfileData& data) {
             data.importCopy(
                 candidate, ProfileColor::red, &context, [](const Profile&) {}, [](const Error&) {});
         },
         u"Copying “Claude” did not finish, so nothing of it was kept."_s, u"Claude"_s, "Claude desktop"},
        {"duplicate",
         [&](ProfileData& data) {
             data.duplicateProfile(
                 personal, u"Copy"_s, &context, [](const Profile&) {}, [](const Error&) {});
         },
         u"Duplicating “Personal” did not finish, so nothing of it was kept."_s, u"Copy"_s, "Personal desktop"},
    };
    for (const Operation& operation : operations) {
        for (const Moment& moment : moments) {
            // These operations fill a new folder and put none aside, so the child would never come
            // to the move it is to end at and cutOffAt() would fail.
            if (moment.step == Step::move)
                continue;
            SCOPED_TRACE(std::string(operation.what) + ", cut off " + moment.what);
            ASSERT_NO_FATAL_FAILURE(cutOffAt(moment, operation.start));

            const QStringList said = nextStart();
            EXPECT_TRUE(recordsLeft().isEmpty());
            QList<Profile> stored = storedProfiles();
            if (moment.step == Step::save) {
                // The profile was added whole: the operation had finished.
                EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
                // The checks below read stored.last(), which is the new profile only if the list
                // holds Personal and one more.
                ASSERT_EQ(stored.size(), 2);
                EXPECT_EQ(stored.last().name, operation.added);
                EXPECT_EQ(readFile(stored.last().desktopDir + u"/Local State"_s), operation.addedData);
                // The parent of desktopDir is the new profile's whole folder. The parent process
                // never took in the addition, so saving its list with Personal alone writes over
                // the child's and the next round starts as the first did.
                files::removeWholeItem(QFileInfo(stored.last().desktopDir).path());
                store.setProfiles({personal});
                store.save();
            } else {
                EXPECT_EQ(said, QStringList{operation.notice});
                EXPECT_EQ(stored, QList{personal});
            }
            // Checked in both branches: no folder may stay that the list does not name, neither a
            // half-made copy nor an empty folder. The source of a duplicate must be unchanged too.
            EXPECT_EQ(entriesOf(profilesRoot), QStringList{u"personal"_s});
            EXPECT_EQ(readFile(personal.desktopDir + u"/Local State"_s), "Personal desktop");
        }
    }
}

// Runs every moment twice, with and without a Code folder in the profile. Without one there is
// nothing to put back for it, but the copy still makes one from the candidate, and the undo must
// take that out of the profile's place again.
TEST_F(CutOffTest, AReplacementCutOffAtAnyMomentLeavesTheProfileOnItsPreviousData) {
    const ImportCandidate candidate =
        makeCandidate(u"Claude"_s, home() + u"/claude/desktop"_s, home() + u"/claude/code"_s);
    for (const bool withCode : {true, false}) {
        for (const Moment& moment : moments) {
            SCOPED_TRACE(std::string(withCode ? "" : "no Code folder, ") + "cut off " + moment.what);
            // Without a Code folder only one folder is moved aside.
            if (!withCode && moment.step == Step::move && moment.call == 2)
                continue;
            Profile work = addProfile(u"Work"_s, u"work"_s);
            // A source other than the candidate's lets the stored list tell the two outcomes
            // apart: /earlier/source after an undo, candidate.desktopDir after a finished
            // replacement. Were they equal, the list would look the same either way.
            work.importedFrom = u"/earlier/source"_s;
            store.update(work);
            if (!withCode)
                files::removeWholeItem(work.codeDir);
            ASSERT_NO_FATAL_FAILURE(cutOffAt(moment, [&](ProfileData& data) {
                data.replaceProfileData(
                    work, candidate, &context, [] {}, [](const Error&) {});
            }));

            const QStringList said = nextStart();
            EXPECT_TRUE(recordsLeft().isEmpty());
            if (moment.step == Step::save) {
                // The profile names the new source: the replacement had finished and stays.
                EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
                EXPECT_EQ(readFile(work.desktopDir + u"/Local State"_s), "Claude desktop");
                ASSERT_EQ(storedProfiles().size(), 1);
                EXPECT_EQ(storedProfiles().first().importedFrom, candidate.desktopDir);
            } else {
                // What must stand in the profile's places after an undo. Without a Code folder at
                // the start, the map has no code/ entry, so one left over from the copy fails the
                // comparison.
                QMap<QString, QByteArray> previous{{u"desktop/"_s, {}}, {u"desktop/Local State"_s, "Work desktop"}};
                if (withCode) {
                    previous.insert(u"code/"_s, {});
                    previous.insert(u"code/settings.json"_s, "Work code");
                }
                // Folders set aside lie beside the real ones as desktop.interrupted-… or
                // code.interrupted-…, and the two prefixes leave them out. They are checked
                // through the notice below.
                EXPECT_EQ(contentsBelow(profilesRoot + u"/work"_s, {u"desktop."_s, u"code."_s}), previous);
                EXPECT_EQ(storedProfiles(), QList{work});
                // Nothing is removed: what stood in the profile's places is kept aside, and the notice says where.
                QStringList kept;
                // The outer loop puts the Desktop folder before the Code folder whatever order the
                // entries come in, as the notice names them. With both kept, the sentence reads:
                // kept in “~/…/work/desktop.interrupted-…” and “~/…/work/code.interrupted-…”.
                for (const QString& folder : {u"desktop"_s, u"code"_s})
                    for (const QString& entry : entriesOf(profilesRoot + u"/work"_s))
                        if (entry.startsWith(folder + u".interrupted-"_s))
                            kept.append(u"“~/"_s + QDir(home()).relativeFilePath(profilesRoot) + u"/work/"_s + entry +
                                        u"”"_s);
                QString expected =
                    u"Replacing the data of “Work” with “Claude” did not finish, so it keeps its previous data."_s;
                if (!kept.isEmpty())
                    expected += u" What was in its folders then is kept in "_s + kept.join(u" and "_s) + u'.';
                EXPECT_EQ(said, QStringList{expected});
                // Once a copy has written something, there must be something kept, or the notice
                // above would match with its last sentence simply missing. For When::before
                // nothing is demanded, since ahead of the first copy the places may be empty.
                if (moment.step == Step::copy && moment.when != When::before) {
                    EXPECT_FALSE(kept.isEmpty());
                }
            }

            // The next round adds Work again under the same folder name, so both the folder and
            // the list entry have to go first.
            files::removeWholeItem(profilesRoot + u"/work"_s);
            store.setProfiles({});
            store.save();
        }
    }
}

// The app ended while it put back the folders of a replacement whose copy had failed.
TEST_F(CutOffTest, AReplacementCutOffWhileItRollsBackAFailedCopyIsRolledBackAtTheNextStart) {
    const ImportCandidate candidate =
        makeCandidate(u"Claude"_s, home() + u"/claude/desktop"_s, home() + u"/claude/code"_s);
    const Profile work = addProfile(u"Work"_s, u"work"_s);
    const bool killed = testsupport::runUntilKilled([&] {
        // Moves 1 and 2 put the Desktop and the Code folder aside. Then the Code folder's copy
        // fails, so move 3 belongs to the rollback, and the process ends before that move is done.
        int moves = 0;
        files::detail::setNoReplaceRename([&](const QByteArray& from, const QByteArray& to) {
            // The first move back.
            if (++moves == 3)
                testsupport::cutOff();
            return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        });
        // Fails for the Code folder only, so that the Desktop folder's copy is complete by the
        // time the rollback begins.
        CopyRunner runner(progress, [](const QString& source, const QString& destination) {
            if (destination.endsWith(u"/code"_s))
                throw FileError(destination, u"No space left on device"_s);
            files::copyDataItem(source, destination);
        });
        ProfileData data(store, runner, clock);
        data.replaceProfileData(
            work, candidate, &context, [] {}, [](const Error&) {});
        (void)QTest::qWaitFor([] { return false; }, 30000);
    });
    ASSERT_TRUE(killed);

    // The start still speaks of it, because the app ended before it could report the failed copy
    // itself.
    EXPECT_EQ(nextStart().size(), 1);
    EXPECT_TRUE(recordsLeft().isEmpty());
    // Nothing is left out of this comparison: besides the previous data, no backup and no folder
    // set aside may remain.
    EXPECT_EQ(contentsBelow(profilesRoot + u"/work"_s),
              (QMap<QString, QByteArray>{{u"desktop/"_s, {}},
                                         {u"desktop/Local State"_s, "Work desktop"},
                                         {u"code/"_s, {}},
                                         {u"code/settings.json"_s, "Work code"}}));
}

// A replacement cut off in its copy, after which the user went on in the profile through its shell command before
// the app started again, or whose Code folder the profile's Claude Code made before the copy got to it: the undo
// keeps what Claude Code wrote, aside, and says where.
TEST_F(CutOffTest, AnUndoneReplacementKeepsWhatWasWrittenInTheProfileSince) {
    const ImportCandidate candidate =
        makeCandidate(u"Claude"_s, home() + u"/claude/desktop"_s, home() + u"/claude/code"_s);
    // In the first moment the copy has already made a Code folder, and the session file lands in
    // it beside the half-copied data. In the second the copy has not got that far, and the session
    // file alone brings the folder into being.
    const Moment moments[] = {{"in the Code folder's copy", Step::copy, 2, When::half},
                              {"between the two copies", Step::copy, 2, When::before}};
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.what);
        // Each round gets a profile and a folder of its own, because this loop does not clean up
        // and a folder kept in the first round would upset the count in the second.
        const QString slug = moment.when == When::half ? u"work"_s : u"play"_s;
        const Profile work = addProfile(slug, slug);
        ASSERT_NO_FATAL_FAILURE(cutOffAt(moment, [&](ProfileData& data) {
            data.replaceProfileData(
                work, candidate, &context, [] {}, [](const Error&) {});
        }));
        writeFile(work.codeDir + u"/projects/session.jsonl"_s, "written by Claude Code");

        const QStringList said = nextStart();
        ASSERT_EQ(said.size(), 1);
        const QString folder = profilesRoot + u'/' + slug;
        const QStringList kept = QDir(folder).entryList({u"code.interrupted-*"_s}, QDir::Dirs);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(readFile(folder + u'/' + kept.first() + u"/projects/session.jsonl"_s), "written by Claude Code");
        // The closing quote is part of the search, so the path in the notice must end with the
        // kept folder's name and not merely contain it.
        EXPECT_TRUE(said.first().contains(u'/' + slug + u'/' + kept.first() + u"”"_s)) << said.first().toStdString();
        // The profile's name is its slug here, so its own settings read "work code" or "play
        // code". Finding that text shows that the previous Code folder is back in its place.
        EXPECT_EQ(readFile(work.codeDir + u"/settings.json"_s), slug.toUtf8() + " code");
        EXPECT_TRUE(recordsLeft().isEmpty());
    }
}

// As a normal user: the replacement finishes, but its record cannot be removed (the folder of records became
// read-only). The record says it finished, and the next start leaves the new data alone and says nothing.
TEST_F(OperationRecoveryTest, AFinishedReplacementWhoseRecordStaysIsNotUndone) {
    const ImportCandidate candidate =
        makeCandidate(u"Claude"_s, home() + u"/claude/desktop"_s, home() + u"/claude/code"_s);
    Profile work = addProfile(u"Work"_s, u"work"_s);
    // Replacing with the source the profile already names: only the record can tell that it finished.
    work.importedFrom = candidate.desktopDir;
    store.update(work);
    testsupport::makeFolder(operations);
    CopyRunner runner(progress, [this](const QString& source, const QString& destination) {
        files::copyDataItem(source, destination);
        // Taking a file out of a folder needs write permission on the folder, so the record can no
        // longer be removed, while its own content can still be changed. This must wait for the
        // copy: in a folder that was read-only from the start the record could not have been
        // created.
        files::setMode(operations, 0555);
    });
    ProfileData data(store, runner, clock);
    // Root may change a folder of mode 0555. Run as root, the operation would remove its record
    // and the case would never arise.
    const QByteArray outcome = testsupport::unprivilegedValue([&] {
        Reply reply;
        data.replaceProfileData(work, candidate, &context, reply.done(), reply.failed());
        EXPECT_TRUE(reply.wait());
        return reply.error ? reply.error->message().toUtf8() : QByteArray("done");
    });
    // The next start has to remove the record, which needs the write permission back.
    files::setMode(operations, 0755);
    ASSERT_EQ(outcome, "done");
    ASSERT_EQ(recordsLeft().size(), 1);
    // An undo would move the present Desktop folder aside, and this file with it. Finding it in
    // place afterwards shows that the folder was not touched.
    writeFile(work.desktopDir + u"/chat"_s, "written since");

    EXPECT_EQ(nextStart(), QStringList());
    EXPECT_TRUE(recordsLeft().isEmpty());
    EXPECT_EQ(readFile(work.desktopDir + u"/Local State"_s), "Claude desktop");
    EXPECT_EQ(readFile(work.desktopDir + u"/chat"_s), "written since");
}

// An operation that finished, or failed and put everything back, leaves no record behind.
TEST_F(OperationRecoveryTest, AnOperationThatEndsInTheAppLeavesNoRecord) {
    const Profile personal = addProfile(u"Personal"_s, u"personal"_s);
    const Profile work = addProfile(u"Work"_s, u"work"_s);
    const ImportCandidate candidate =
        makeCandidate(u"Claude"_s, home() + u"/claude/desktop"_s, home() + u"/claude/code"_s);
    CopyRunner runner(progress);
    ProfileData data(store, runner, clock);
    CopyRunner failing(progress, [](const QString&, const QString& destination) {
        throw FileError(destination, u"No space left on device"_s);
    });
    ProfileData failingData(store, failing, clock);
    // The cases run in turn on one store, so they build on each other. The failed replacement
    // takes Personal, which no earlier case has changed, and the failed duplicate a name not used
    // before.
    const struct {
        const char* what;
        std::function<void(Reply&)> start;
        bool fails;
    } cases[] = {
        {"import",
         [&](Reply& r) { data.importCopy(candidate, ProfileColor::red, &context, r.doneWithProfile(), r.failed()); },
         false},
        {"duplicate",
         [&](Reply& r) { data.duplicateProfile(personal, u"Copy"_s, &context, r.doneWithProfile(), r.failed()); },
         false},
        {"replace", [&](Reply& r) { data.replaceProfileData(work, candidate, &context, r.done(), r.failed()); }, false},
        {"failed import",
         [&](Reply& r) {
             failingData.importCopy(candidate, ProfileColor::red, &context, r.doneWithProfile(), r.failed());
         },
         true},
        {"failed duplicate",
         [&](Reply& r) {
             failingData.duplicateProfile(personal, u"Other"_s, &context, r.doneWithProfile(), r.failed());
         },
         true},
        {"failed replace",
         [&](Reply& r) { failingData.replaceProfileData(personal, candidate, &context, r.done(), r.failed()); }, true},
        {"refused replace",
         [&](Reply& r) {
             // The source is the profile's own data. The replacement must end with an error, and
             // no record of it may stay.
             data.replaceProfileData(work, {u"Own"_s, work.desktopDir, work.codeDir}, &context, r.done(), r.failed());
         },
         true},
    };
    for (const auto& c : cases) {
        Reply reply;
        c.start(reply);
        ASSERT_TRUE(reply.wait()) << c.what;
        EXPECT_EQ(reply.error.has_value(), c.fails) << c.what;
        // Looked at after each case, as a record left by one would otherwise be blamed on a later
        // one.
        EXPECT_TRUE(recordsLeft().isEmpty()) << c.what;
    }
    EXPECT_TRUE(nextStart().isEmpty());
}

// As a normal user: the import's copy fails and what it copied cannot be removed (the profiles folder became
// read-only meanwhile). The record stays, and the next start removes the copy.
TEST_F(OperationRecoveryTest, AnUnfinishedCopyThatCouldNotBeRemovedGoesAtTheNextStart) {
    const ImportCandidate candidate =
        makeCandidate(u"Claude"_s, home() + u"/claude/desktop"_s, home() + u"/claude/code"_s);
    testsupport::makeFolder(profilesRoot);
    CopyRunner failing(progress, [this](const QString& source, const QString& destination) {
        files::copyDataItem(source, destination);
        // The entry claude can only be taken out of profilesRoot with write permission there, so
        // the cleanup after the failure cannot finish. The mode changes after the copy because the
        // copy has to create that entry first.
        files::setMode(profilesRoot, 0555);
        throw FileError(destination, u"No space left on device"_s);
    });
    ProfileData failingData(store, failing, clock);
    const QByteArray message = testsupport::unprivilegedValue([&] {
        Reply reply;
        failingData.importCopy(candidate, ProfileColor::red, &context, reply.doneWithProfile(), reply.failed());
        EXPECT_TRUE(reply.wait());
        return reply.error ? reply.error->message().toUtf8() : QByteArray();
    });
    files::setMode(profilesRoot, 0755);
    // The user is told of the leftover at once, by a path relative to the home folder, and not
    // just at the next start.
    EXPECT_TRUE(message.endsWith("Part of the copy is left in “" +
                                 (paths::homeRelative(profilesRoot + u"/claude"_s) + u"”."_s).toUtf8()))
        << message.constData();
    ASSERT_EQ(entriesOf(profilesRoot), QStringList{u"claude"_s});
    EXPECT_EQ(recordsLeft().size(), 1);

    EXPECT_EQ(nextStart(), QStringList{u"Copying “Claude” did not finish, so nothing of it was kept."_s});
    EXPECT_TRUE(entriesOf(profilesRoot).isEmpty());
    EXPECT_TRUE(recordsLeft().isEmpty());
}

// A record is a claim to check: whatever a damaged or foreign one names, nothing is removed or moved but the very
// folders the operation made or moved, where it puts them.
TEST_F(OperationRecoveryTest, ARecordNamingAnythingButItsOperationsOwnFoldersChangesNothing) {
    const Profile personal = addProfile(u"Personal"_s, u"personal"_s);
    const QString precious = home() + u"/precious"_s;
    writeFile(precious + u"/desktop/Local State"_s, "precious desktop");
    writeFile(precious + u"/code/settings.json"_s, "precious code");
    // The data a profile removed from the list only left behind.
    writeFile(profilesRoot + u"/kept/desktop/Local State"_s, "kept");
    writeFile(profilesRoot + u"/kept/desktop.backup-20250314-092653/Local State"_s, "kept backup");
    testsupport::makeLink(precious, profilesRoot + u"/link"_s);
    // An older backup of the profile's.
    writeFile(personal.desktopDir + u".backup-20240101-000000/Local State"_s, "older");
    // Most cases note the true identity of the folder they name. A check of device and inode alone
    // would let those through, so it is the path that has to rule them out. The others have an
    // acceptable path and a wrong or absent identity.
    const auto identity = [](const QString& path) { return itemIdentity(path); };
    // An id that no stored profile has, as in the record of a copy cut off before its profile was
    // added.
    const QUuid stranger = QUuid::createUuid();
    const auto copyInto = [&](const QString& folder, std::optional<ItemIdentity> id) {
        return OperationRecord{.kind = Kind::importCopy,
                               .profile = stranger,
                               .profileName = u"X"_s,
                               .sourceName = u"X"_s,
                               .folders = {{folder, id}}};
    };
    const auto replaceOf = [&](const QUuid& profile, const QString& base, const QString& suffix,
                               std::optional<ItemIdentity> desktop, std::optional<ItemIdentity> code) {
        return OperationRecord{.kind = Kind::replace,
                               .profile = profile,
                               .profileName = u"X"_s,
                               .sourceName = u"X"_s,
                               .folders = {{base + u"/desktop"_s, desktop}, {base + u"/code"_s, code}},
                               .backupSuffix = suffix};
    };
    // The way out of the profiles folder climbs four levels, past Profiles, Quorvel, Application
    // Support and Library, and so ends in the precious folder in the home folder. A check that
    // only compared the start of the path would take it for a folder inside.
    const struct {
        const char* what;
        OperationRecord record;
    } cases[] = {
        {"a folder outside the profiles folder", copyInto(precious, identity(precious))},
        {"the profiles folder itself", copyInto(profilesRoot, identity(profilesRoot))},
        {"a way out of the profiles folder", copyInto(profilesRoot + u"/../../../../precious"_s, identity(precious))},
        {"a link in the profiles folder", copyInto(profilesRoot + u"/link"_s, identity(profilesRoot + u"/link"_s))},
        {"a profile's folder", copyInto(profilesRoot + u"/personal"_s, identity(profilesRoot + u"/personal"_s))},
        {"a folder left behind, not noted", copyInto(profilesRoot + u"/kept"_s, std::nullopt)},
        {"a folder left behind, noted as another", copyInto(profilesRoot + u"/kept"_s, ItemIdentity{1, 1})},
        {"a replacement of folders outside",
         replaceOf(stranger, precious, u".backup-20250314-092653"_s, identity(precious + u"/desktop"_s),
                   identity(precious + u"/code"_s))},
        {"a replacement whose backups are not the ones noted",
         replaceOf(personal.id, profilesRoot + u"/personal"_s, u".backup-20240101-000000"_s,
                   identity(precious + u"/desktop"_s), std::nullopt)},
        {"a replacement that claims the folders did not exist",
         replaceOf(personal.id, profilesRoot + u"/personal"_s, u".backup-20240101-000000"_s, std::nullopt,
                   std::nullopt)},
        {"a replacement of folders that are not the profile's",
         replaceOf(personal.id, profilesRoot + u"/kept"_s, u".backup-20250314-092653"_s,
                   identity(profilesRoot + u"/kept/desktop.backup-20250314-092653"_s), std::nullopt)},
        {"a suffix that leads elsewhere", replaceOf(stranger, profilesRoot + u"/kept"_s, u"/../../../../precious"_s,
                                                    identity(precious + u"/desktop"_s), std::nullopt)},
    };
    // Taken once for all the cases: as none may change anything, the same picture must hold after
    // each. The records themselves come and go, so their folder is left out.
    const QMap<QString, QByteArray> before =
        contentsBelow(home(), {u"Library/Application Support/Quorvel/Operations"_s});
    for (const auto& c : cases) {
        leaveRecord(c.record);
        EXPECT_NO_THROW(nextStart()) << c.what;
        // A record that can be read but names the wrong folders is dropped. One that cannot be
        // read is kept under another name, as the next test shows.
        EXPECT_TRUE(recordsLeft().isEmpty()) << c.what;
        EXPECT_EQ(contentsBelow(home(), {u"Library/Application Support/Quorvel/Operations"_s}), before) << c.what;
    }
}

TEST_F(OperationRecoveryTest, ARecordThatCannotBeReadIsSetAsideAndSaidOnce) {
    writeFile(profilesRoot + u"/kept/desktop/Local State"_s, "kept");
    const QMap<QString, QByteArray> before = contentsBelow(profilesRoot);
    // The first text breaks off within the JSON. The second is one byte longer than a record may
    // be, and must be treated in the same way.
    for (const QByteArray& text :
         {QByteArray("{\"version\": 1, \"operation\": \"import\""), QByteArray(maxOperationRecordBytes + 1, ' ')}) {
        writeFile(operations + u"/damaged.json"_s, text);
        EXPECT_EQ(nextStart(),
                  QStringList{u"Quorvel found the record of a data copy that did not finish, but could not "
                              u"read it, so nothing was undone. A folder in “~/Library/Application "
                              u"Support/Quorvel/Profiles” that no profile uses may be left from it."_s});
        // The first start renamed the file, and under its new name it is not taken for a record
        // again, so the message does not come back at each start.
        EXPECT_TRUE(nextStart().isEmpty());
        EXPECT_EQ(contentsBelow(profilesRoot), before);
        const QStringList left = recordsLeft();
        ASSERT_EQ(left.size(), 1);
        EXPECT_TRUE(left.first().startsWith(u"damaged.json.unreadable-"_s)) << left.first().toStdString();
        // The next round expects a single entry in the folder.
        files::removeWholeItem(operations + u'/' + left.first());
    }
}

// Another process of the app holds the record of its operation under way (a start that could not become the running
// instance runs beside it): neither the record nor its folder is touched until that process has ended.
TEST_F(OperationRecoveryTest, TheRecordOfAnOperationStillUnderWayIsLeftAlone) {
    const QString folder = testsupport::makeFolder(profilesRoot + u"/claude"_s);
    writeFile(folder + u"/desktop/Local State"_s, "copying");
    testsupport::makeFolder(operations);
    // Holding the file open here plays the part of the other process. It is an optional so that
    // reset() can give up the hold partway through the test, while the file stays on disk as it
    // would after that process ended.
    std::optional<HeldFile> live = HeldFile::create(
        operations + u"/live.json"_s, operationRecordToJson({.kind = Kind::importCopy,
                                                             .profile = QUuid::createUuid(),
                                                             .profileName = u"Claude"_s,
                                                             .sourceName = u"Claude"_s,
                                                             .folders = {{folder, itemIdentity(folder)}}}));
    // And a version of a record that a process ended in the middle of writing.
    writeFile(operations + u"/.other.json.partial-5f3a"_s, "{\"vers");

    // No notice may come from either file. The partial one is not valid JSON, yet it must not be
    // reported as a record that cannot be read.
    EXPECT_TRUE(nextStart().isEmpty());
    EXPECT_EQ(readFile(folder + u"/desktop/Local State"_s), "copying");
    EXPECT_EQ(recordsLeft(), QStringList{u"live.json"_s});

    // With the hold gone, the same record counts as left behind and its copy is undone.
    live.reset();
    EXPECT_EQ(nextStart(), QStringList{u"Copying “Claude” did not finish, so nothing of it was kept."_s});
    EXPECT_FALSE(files::exists(folder));
    EXPECT_TRUE(recordsLeft().isEmpty());
}

} // namespace
