/*
 * Drives ImportController from a request to its outcome, for candidates it found and for folders
 * picked by hand. A request first passes the guards, then either copies both folders and adds the
 * profile once the copy has ended, or adds a profile on the existing folders. The tests set up the
 * fixture's store, progress, engine access and prompter beforehand, and read the result back from
 * them as notices, questions and stored profiles. Prompter answers are button indexes and must be
 * in place before the call that asks.
 */
#include "platform/data_copy.h"
#include "platform/file_ops.h"
#include "profiles/app_paths.h"
#include "windows/main/import/copy_progress_card.h"
#include "windows/main/import/import_controller.h"
#include "windows/main/removal/source_deletion.h"

#include "file_size_limit.h"
#include "import_fixture.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

using ImportTest = testsupport::ImportFixture;

// The order is: a running copy, then a source already known, then a Claude in use, which matters
// to a copy alone. Rows switch on several conditions at once to show which comes first: the first
// row has all three, yet ends with the running copy's notice and no question.
TEST_F(ImportTest, GuardsStopTheRequestInTheirOrder) {
    struct Case {
        const char* what;
        bool copyRunning;
        bool existing;
        bool inUse;
        bool copy;
        QList<int> answers;
        int questions;
        QString notice;
        bool adopted;
    };
    const QString runningCopy = u"Another copy is still running."_s;
    const QString quitFirst = u"Quit “Default” Claude first, then copy, so no data is mid-write."_s;
    const Case cases[] = {
        {"a running copy comes before everything", true, true, true, true, {}, 0, runningCopy, false},
        {"a running copy stops adopting in place too", true, false, false, false, {}, 0, runningCopy, false},
        {"a known source asks first; Cancel stops", false, true, true, true, {0}, 1, {}, false},
        {"closing the question stops", false, true, true, true, {-1}, 1, {}, false},
        {"after Add Duplicate Anyway, a Claude in use stops a copy", false, true, true, true, {1}, 1, quitFirst, false},
        {"a Claude in use does not stop adopting in place",
         false,
         false,
         true,
         false,
         {},
         0,
         u"Imported “Default” in place."_s,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store, notices and questions outlive a row. Without this reset a profile left by one
        // row would make the next one's source look known.
        store.setProfiles({});
        store.save();
        engine.notices.clear();
        prompter.asked.clear();
        prompter.answers = c.answers;
        const ImportCandidate candidate = defaultCandidate();
        if (c.existing) {
            Profile work = addProfile(u"Work"_s, u"work"_s);
            // Written another way than the candidate's folder: the comparison normalises it.
            work.importedFrom = u"~/Library/Application Support/Claude"_s;
            store.update(work);
        }
        // Just the candidate's Desktop folder is marked busy, and that is enough to stop a copy.
        engine.busyFolders = c.inUse ? QSet<QString>{candidate.desktopDir} : QSet<QString>{};
        if (c.copyRunning)
            progress.start(u"Copying “Other”"_s);
        // Counted after the row's own Work profile is added, so the difference later is the
        // import's alone.
        const qsizetype before = store.profiles().size();

        make().startImport(candidate, c.copy);

        ASSERT_EQ(prompter.asked.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(prompter.asked[0].message, u"“Default” is already added as “Work”"_s);
            EXPECT_EQ(prompter.asked[0].buttons, (QStringList{u"Cancel"_s, u"Add Duplicate Anyway"_s}));
            EXPECT_EQ(prompter.asked[0].defaultButton, 0);
        }
        // lastNotice gives an empty string when nothing was posted, which is what the rows stopped
        // at the question expect.
        EXPECT_EQ(engine.lastNotice(), c.notice);
        EXPECT_EQ(store.profiles().size(), before + (c.adopted ? 1 : 0));
        // A refused request must leave the title of the copy already running, and a row without
        // one must not have started a copy.
        EXPECT_EQ(progress.title(), c.copyRunning ? u"Copying “Other”"_s : QString());
        // Returns progress to idle, or the running copy of one row would stop the next.
        progress.finish();
    }
}

// The number of profiles already there picks the colour, and the colours repeat after nine: 8
// gives graphite, 9 is orange again and 10 is red, like 1.
TEST_F(ImportTest, NewProfilesTakeTheColoursInTurn) {
    const QList<std::pair<int, ProfileColor>> cases = {
        {0, ProfileColor::orange},   {1, ProfileColor::red},    {4, ProfileColor::teal},
        {8, ProfileColor::graphite}, {9, ProfileColor::orange}, {10, ProfileColor::red},
    };
    for (const auto& [count, color] : cases)
        EXPECT_EQ(ImportController::importColor(count), color) << count;

    // With four profiles in the store the imported one is the fifth, so it takes the colour for 4,
    // teal.
    for (int i = 0; i < 4; ++i)
        addProfile(u"P%1"_s.arg(i), u"p%1"_s.arg(i));
    make().startImport(defaultCandidate(), false);
    ASSERT_EQ(store.profiles().size(), 5);
    EXPECT_EQ(store.profiles().last().color, ProfileColor::teal);
}

TEST_F(ImportTest, ACopiedImportBecomesAProfileWhoseFoldersHoldTheData) {
    const ImportCandidate candidate = defaultCandidate();
    writeFile(defaultDesktop + u"/IndexedDB/chats.db"_s, QByteArray(300000, 'c'));
    writeFile(defaultCode + u"/projects/one/session.jsonl"_s, "{}\n");
    addProfile(u"Work"_s, u"work"_s);
    // Each folder's copy waits after it is done, so the card can be seen at each stage.
    testsupport::GatedCopy gated;
    // This runner reports to the same progress object the fixture holds, so the card and the
    // checks below follow the gated copy.
    CopyRunner gatedRunner(progress, gated.copy());
    ProfileData gatedData(store, gatedRunner, clock);
    ImportController importer(store, gatedData, progress, engine, emails, prompter,
                              [](const QString&, const QString&) { return std::nullopt; });
    CopyProgressCard card(progress);
    auto* caption = card.findChild<QLabel*>(u"copyCaption"_s);
    ASSERT_EQ(names(importer.visibleCandidates()), QStringList{u"Default"_s});
    QSignalSpy selected(&importer, &ImportController::profileImported);

    importer.startImport(candidate, true);
    EXPECT_FALSE(card.isHidden());
    EXPECT_EQ(progress.title(), u"Copying “Default”"_s);
    // The Desktop folder is copied, the Code folder not yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.total() > 0 && progress.done() > 0; }, 60000));
    // The total covers both folders from the start, so with the Code folder still to come the done
    // count has to stay below it.
    EXPECT_LT(progress.done(), progress.total());
    // The first release lets the Code folder be copied. Its copy then waits too, which holds the
    // import at 100% long enough to check the caption, and the second release lets it end.
    gated.gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.done() == progress.total(); }, 60000));
    EXPECT_TRUE(caption->text().endsWith(u" · 100%"_s)) << caption->text().toStdString();
    // All bytes are copied but the last step has not returned, so the success notice must not be
    // out yet.
    EXPECT_TRUE(engine.notices.isEmpty());
    gated.gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.notices.isEmpty(); }, 60000));

    EXPECT_EQ(engine.notices, QStringList{u"Copied “Default”. Open it; Claude Desktop stays signed in. In Claude Code "
                                          u"run /login once."_s});
    EXPECT_TRUE(card.isHidden());
    ASSERT_EQ(store.profiles().size(), 2);
    const Profile imported = store.profiles().last();
    EXPECT_EQ(imported.name, u"Default"_s);
    // One profile, Work, was there before, so the count of 1 gives red.
    EXPECT_EQ(imported.color, ProfileColor::red);
    EXPECT_EQ(imported.importedFrom, defaultDesktop);
    EXPECT_TRUE(files::liesInside(imported.desktopDir, profilesRoot));
    EXPECT_EQ(readFile(imported.desktopDir + u"/IndexedDB/chats.db"_s), QByteArray(300000, 'c'));
    EXPECT_EQ(readFile(imported.codeDir + u"/projects/one/session.jsonl"_s), "{}\n");
    // A copy leaves its source as it was.
    EXPECT_EQ(readFile(defaultDesktop + u"/Local State"_s), "Default desktop");
    ASSERT_EQ(selected.size(), 1);
    // The signal carries the id of the new profile, and it is sent once.
    EXPECT_EQ(selected[0][0].toUuid(), imported.id);
    // Adding the profile also puts an entry named after it in the bin folder.
    EXPECT_TRUE(files::exists(paths::binURL() + u"/claude-default"_s));
    // The profile now stands for the folder it was copied from.
    EXPECT_TRUE(importer.visibleCandidates().isEmpty());
}

TEST_F(ImportTest, AFailedCopyPostsItsErrorAndSelectsNothing) {
    const ImportCandidate candidate = defaultCandidate();
    // At 300000 bytes this file is larger than the 65536 bytes the limit below allows, so its copy
    // fails on the way.
    writeFile(candidate.desktopDir + u"/IndexedDB/chats.db"_s, QByteArray(300000, 'c'));
    addProfile(u"Work"_s, u"work"_s);
    ImportController& importer = make();
    QSignalSpy selected(&importer, &ImportController::profileImported);

    {
        // The disk fills up on the Desktop folder's chats.
        const testsupport::FileSizeLimit fullDisk(64 * 1024);
        // The copy goes on after startImport returns, so the wait for its notice stays inside the
        // block too. The limit ends with the block.
        importer.startImport(candidate, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.notices.isEmpty(); }, 60000));
    }

    // The copy is named once, from the home folder, then the reason: not the file inside it that failed.
    const QRegularExpression named(u"^"_s + QRegularExpression::escape(paths::homeRelative(profilesRoot)) +
                                   u"/[^/]+: File too large$"_s);
    // The new folder's name is not known in advance, so the pattern takes any single path part
    // after the profiles folder. A path to a file deeper inside would not match.
    EXPECT_TRUE(named.match(engine.lastNotice()).hasMatch()) << engine.lastNotice().toStdString();
    EXPECT_EQ(store.profiles().size(), 1);
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_FALSE(progress.isCopying());
    // Work's folder alone is left: the half-made copy was removed.
    EXPECT_EQ(QDir(profilesRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"work"_s});
}

TEST_F(ImportTest, TheDefaultFolderAdoptedInPlaceIsUsedAsItStands) {
    defaultCandidate();
    // This file lies beside the .claude folder, not in it. Adoption has to bring its content into
    // the Code folder, where it is read below.
    writeFile(home() + u"/.claude.json"_s, "{\"userID\":\"1\"}");
    ImportController& importer = make();
    ASSERT_EQ(importer.visibleCandidates().size(), 1);
    QSignalSpy selected(&importer, &ImportController::profileImported);

    importer.startImport(importer.visibleCandidates().first(), false);

    ASSERT_EQ(store.profiles().size(), 1);
    const Profile profile = store.profiles().first();
    EXPECT_EQ(profile.name, u"Default"_s);
    EXPECT_EQ(profile.desktopDir, defaultDesktop);
    EXPECT_EQ(profile.codeDir, defaultCode);
    EXPECT_EQ(profile.color, ProfileColor::orange);
    EXPECT_EQ(profile.dockIcon, DockIconStyle::claude);
    // importedFrom names the source of a copy. A profile that uses the folder itself has none.
    EXPECT_FALSE(profile.importedFrom);
    EXPECT_EQ(readFile(defaultCode + u"/.claude.json"_s), "{\"userID\":\"1\"}");
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].toUuid(), profile.id);
    EXPECT_EQ(engine.notices, QStringList{u"Imported “Default” in place."_s});
    // A folder in use by a profile is no longer a candidate.
    EXPECT_TRUE(importer.candidates().isEmpty());
}

TEST_F(ImportTest, AdoptingInPlaceRefusesFoldersOfTheProfilesFolder) {
    const Profile work = addProfile(u"Work"_s, u"work"_s);
    // What a replace of Work left behind, and a way to it that does not show where it leads.
    const QString backup = profilesRoot + u"/work/desktop.backup-20250314-092653"_s;
    writeFile(backup + u"/Local State"_s, "old");
    // The link's own path lies outside the profiles folder, so the refusal has to go by where the
    // link leads, not by its text.
    testsupport::makeLink(profilesRoot + u"/work"_s, home() + u"/Work data"_s);
    // The Desktop folder of the case whose Code folder lies in there is Claude's own, which is there.
    testsupport::makeFolder(defaultDesktop);
    struct Case {
        const char* what;
        ImportCandidate candidate;
    };
    // One of the two folders lying in there is enough to refuse, whether it is the Desktop or the
    // Code folder, and the profiles folder itself counts as inside.
    const Case cases[] = {
        {"another profile's backup", {u"Old Work"_s, backup, defaultCode}},
        {"a backup reached through a link",
         {u"Old Work"_s, home() + u"/Work data/desktop.backup-20250314-092653"_s, defaultCode}},
        {"a Code folder in there", {u"Old Work"_s, defaultDesktop, profilesRoot + u"/work/code.backup-1"_s}},
        {"the profiles folder itself", {u"Old Work"_s, profilesRoot, defaultCode}},
    };
    ImportController& importer = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.notices.clear();
        importer.startImport(c.candidate, false);
        EXPECT_EQ(engine.notices,
                  QStringList{u"“Old Work” lies inside Quorvel's own Profiles folder, whose folders "
                              u"belong to its profiles. Use Copy to make a new profile of it instead."_s});
        // Compares whole profiles, so Work must be neither joined by another nor changed.
        EXPECT_EQ(store.profiles(), QList<Profile>{work});
    }
    // This folder was never made, and a refused import must not create it.
    EXPECT_FALSE(files::exists(profilesRoot + u"/work/code.backup-1"_s));
}

TEST_F(ImportTest, AdoptingFoldersAnotherProfileUsesEndsWithTheConflict) {
    Profile work = addProfile(u"Work"_s, u"work"_s);
    work.desktopDir = defaultDesktop;
    store.update(work);
    const ImportCandidate candidate = defaultCandidate();
    // Answer 1, “Add Duplicate Anyway”, gets the request past the question about a known source.
    // It does not lift the rule that two profiles may not use the same folder.
    prompter.answers = {1};

    make().startImport(candidate, false);

    EXPECT_EQ(engine.notices,
              QStringList{u"“Work” already uses one of these folders. Profiles must never share storage."_s});
    EXPECT_EQ(store.profiles().size(), 1);
}

// The two ways to close differ in where they are kept: “Don't Show Again” writes the Desktop
// folders to the store, while “Remind Me Later” is held by the controller.
TEST_F(ImportTest, SuggestionsCanBePutOffOrHiddenForGood) {
    makeCandidate(u"Default"_s, defaultDesktop, defaultCode);
    makeCandidate(u"Work"_s, appSupport + u"/Claude-Work"_s, defaultCode);
    ImportController& importer = make();
    ASSERT_EQ(names(importer.visibleCandidates()), (QStringList{u"Default"_s, u"Work"_s}));
    ASSERT_TRUE(importer.showsSuggestions());

    // Answer 2 is “Cancel”: the question was asked, but the suggestions stay.
    prompter.answers = {2};
    importer.closeSuggestions();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].message, u"Hide this suggestion?"_s);
    EXPECT_EQ(prompter.asked[0].buttons, (QStringList{u"Remind Me Later"_s, u"Don't Show Again"_s, u"Cancel"_s}));
    EXPECT_TRUE(importer.showsSuggestions());

    prompter.answers = {1};
    importer.closeSuggestions();
    // The choice covers all the suggestions shown, not one row, and they are remembered by their
    // Desktop folders.
    EXPECT_EQ(store.dismissedImports(), (QSet<QString>{defaultDesktop, appSupport + u"/Claude-Work"_s}));
    EXPECT_TRUE(importer.candidates().isEmpty());
    EXPECT_FALSE(importer.showsSuggestions());
    EXPECT_TRUE(importer.hasHiddenSuggestions());
    // The choice is in the file, so it holds at the next start.
    ProfileStore reloaded(store.filePath(), profilesRoot, clock, recorder.hooks);
    EXPECT_EQ(reloaded.dismissedImports().size(), 2);
    // The menus keep offering both.
    EXPECT_EQ(names(ImportController::copyMenuCandidates()), (QStringList{u"Default"_s, u"Work"_s}));

    // Bringing suggestions back empties the dismissed set, so both candidates are visible again at
    // once.
    importer.showHiddenSuggestions();
    EXPECT_TRUE(store.dismissedImports().isEmpty());
    EXPECT_EQ(names(importer.visibleCandidates()), (QStringList{u"Default"_s, u"Work"_s}));
    EXPECT_TRUE(importer.showsSuggestions());

    prompter.answers = {0};
    importer.closeSuggestions();
    EXPECT_TRUE(importer.remindLater());
    EXPECT_FALSE(importer.showsSuggestions());
    // This undoes a dismissal, not a delay: after “Remind Me Later” the same controller goes on
    // hiding the suggestions.
    importer.showHiddenSuggestions();
    EXPECT_FALSE(importer.showsSuggestions());
}

// The folder a profile was copied from is deleted for good: its suggestion, which the profile hid while it named the
// folder, must not come back.
TEST_F(ImportTest, AfterItsOriginalIsDeletedForGoodTheSuggestionIsGone) {
    const QString old = appSupport + u"/Claude-Old"_s;
    makeCandidate(u"Old"_s, old, defaultCode);
    makeCandidate(u"Work"_s, appSupport + u"/Claude-Work"_s, defaultCode);
    Profile copied = addProfile(u"Old"_s, u"old"_s);
    copied.importedFrom = old;
    store.update(copied);
    ImportController& importer = make();
    // Old's folder still exists here. It is left out because the copied profile names it as its
    // source.
    ASSERT_EQ(names(importer.visibleCandidates()), QStringList{u"Work"_s});
    SourceDeletion deletion(store, progress, engine);

    // A true result means the deletion was accepted. The work itself may go on afterwards, so the
    // test waits until it is no longer busy before it looks at the lists.
    ASSERT_TRUE(deletion.deleteSource(copied.id, old)) << deletion.error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&deletion] { return !deletion.busy(); }, 60000));

    EXPECT_EQ(names(importer.candidates()), QStringList{u"Work"_s});
    EXPECT_EQ(names(importer.visibleCandidates()), QStringList{u"Work"_s});
}

// A suggestion or menu entry drawn before its folder went: neither import may go on as if the data were there.
TEST_F(ImportTest, AnImportOfAFolderThatIsGoneIsRefusedAndSaysSo) {
    const QString old = appSupport + u"/Claude-Old"_s;
    for (const bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "copy" : "in place");
        // Made again in each round, because the round before removed it. The value returned here
        // goes stale when the folder is deleted below, like an entry already on screen.
        const ImportCandidate candidate = makeCandidate(u"Old"_s, old, defaultCode);
        ImportController& importer = make();
        ASSERT_EQ(names(importer.candidates()), QStringList{u"Old"_s});
        files::removeWholeItem(old);
        QSignalSpy selected(&importer, &ImportController::profileImported);

        importer.startImport(candidate, copy);

        EXPECT_EQ(engine.lastNotice(),
                  u"“Old” can't be imported: its folder ~/Library/Application Support/Claude-Old no longer exists."_s);
        EXPECT_FALSE(progress.isCopying());
        EXPECT_TRUE(store.profiles().isEmpty());
        EXPECT_TRUE(selected.isEmpty());
        // The refusal must not leave an empty folder behind at the old path, as creating missing
        // folders for a new profile would.
        EXPECT_FALSE(files::exists(old));
        EXPECT_TRUE(importer.candidates().isEmpty());
    }
}

TEST_F(ImportTest, TheMenusNameTheCandidatesAndTheirUsers) {
    const QString workDesktop = appSupport + u"/Claude-Work"_s;
    makeCandidate(u"Default"_s, defaultDesktop, defaultCode);
    makeCandidate(u"Work"_s, workDesktop, defaultCode);
    makeCandidate(u"Home"_s, appSupport + u"/Claude-Home"_s, defaultCode);
    Profile copied = addProfile(u"Copied Work"_s, u"copied"_s);
    copied.importedFrom = workDesktop;
    store.update(copied);
    Profile inPlace = addProfile(u"Mine"_s, u"mine"_s);
    // Written with “~” although the candidate has the full path: the two must still be taken as
    // the same folder.
    inPlace.desktopDir = u"~/Library/Application Support/Claude"_s;
    store.update(inPlace);
    emails.emails.insert(defaultDesktop, u"ann@example.com"_s);
    ImportController& importer = make();

    // The candidates come from a static method that knows nothing of profiles or emails.
    // importMenuTitle adds both from the controller it is called on.
    QStringList copyTitles;
    for (const ImportCandidate& candidate : ImportController::copyMenuCandidates())
        copyTitles.append(importer.importMenuTitle(candidate));
    // An email leads the title, with the name in brackets after it. Both a folder used in place
    // and one merely copied from name their profile. Home is listed before Work though it was made
    // later.
    EXPECT_EQ(copyTitles, (QStringList{u"ann@example.com  (Default) — already used by “Mine”"_s, u"Home"_s,
                                       u"Work — already used by “Copied Work”"_s}));
    // A folder only copied from stays open to adoption; the one used in place does not.
    EXPECT_EQ(names(importer.inPlaceMenuCandidates()), (QStringList{u"Home"_s, u"Work"_s}));
    EXPECT_EQ(importer.displayName(ImportController::copyMenuCandidates().first()), u"ann@example.com"_s);
}

// Cookies or config.json is enough to accept a folder, while Preferences alone is not. The
// folder's name then gives the rest: “Claude-Work” becomes the profile “Work”, with ~/.claude-work
// as its Code folder if that exists and the default one if not.
TEST_F(ImportTest, AChosenFolderMustHoldSignInOrChatData) {
    const QString chosen = home() + u"/Backups/Claude-Work"_s;
    struct Case {
        const char* what;
        std::optional<QString> folder;
        QByteArray marker;
        bool workCodeFolder;
        bool alert;
        std::optional<QString> codeDir;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, {}, false, false, std::nullopt},
        {"only Preferences", chosen, "Preferences", false, true, std::nullopt},
        {"Cookies, no Code folder of its name", chosen, "Cookies", false, false, defaultCode},
        {"config.json and its Code folder", chosen, "config.json", true, false, home() + u"/.claude-work"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both folders are cleared for each row. A Cookies file left by one row would make the
        // next folder pass whatever its own marker, and a leftover .claude-work would change the
        // Code folder chosen.
        files::tryRemoveItem(home() + u"/Backups"_s);
        files::tryRemoveItem(home() + u"/.claude-work"_s);
        store.setProfiles({});
        prompter.asked.clear();
        panelsShown.clear();
        if (!c.marker.isEmpty())
            writeFile(chosen + u'/' + QString::fromLatin1(c.marker));
        if (c.workCodeFolder)
            testsupport::makeFolder(home() + u"/.claude-work"_s);
        // The fixture's folder panel returns this value, and nullopt stands for a cancelled panel.
        chosenFolder = c.folder;

        make().chooseFolder(false);

        // The panel is shown once in every row, even the cancelled one. Its record joins the
        // folder it starts in and its prompt with “ | ”.
        ASSERT_EQ(panelsShown.size(), 1);
        EXPECT_EQ(panelsShown[0], appSupport + u" | Choose a Claude Desktop data folder (the one containing “Local "
                                               u"State” or “Cookies”)."_s);
        EXPECT_EQ(prompter.asked.size(), c.alert ? 1 : 0);
        if (c.alert) {
            EXPECT_EQ(prompter.asked[0].message, u"That isn't a Claude Desktop data folder"_s);
        }
        // An expected Code folder also means that a profile is expected. Without one, the store
        // must stay empty.
        ASSERT_EQ(store.profiles().size(), c.codeDir ? 1 : 0);
        if (c.codeDir) {
            EXPECT_EQ(store.profiles()[0].name, u"Work"_s);
            EXPECT_EQ(store.profiles()[0].desktopDir, chosen);
            EXPECT_EQ(store.profiles()[0].codeDir, *c.codeDir);
        }
    }
}

// A home or data folder may hold a "config.json" and so look like Claude's data; it is refused for what it is, in
// place or by copy, before anything is made of it.
TEST_F(ImportTest, AChosenFolderThatIsTheTopTheHomeOrTheAppsDataIsRefused) {
    // With these files both folders would pass as Claude data, so a refusal can come only from the
    // check on the place itself.
    writeFile(home() + u"/config.json"_s, "{}");
    writeFile(dataFolder + u"/config.json"_s, "{}");
    const QString never = u" Quorvel never deletes it or uses it as a profile's folder."_s;
    const struct {
        QString folder;
        QString notice;
    } cases[] = {
        {u"/"_s, u"This is the top folder of the whole disk."_s + never},
        {home(), u"This is your home folder."_s + never},
        {home() + u"/"_s, u"This is your home folder."_s + never},
        {dataFolder, u"This folder holds Quorvel's own data and profiles."_s + never},
    };
    // The home folder appears with and without a closing slash, and both spellings must be
    // recognised.
    for (const auto& c : cases) {
        for (const bool copy : {false, true}) {
            SCOPED_TRACE(c.folder.toStdString() + (copy ? " by copy" : " in place"));
            engine.notices.clear();
            chosenFolder = c.folder;

            make().chooseFolder(copy);

            EXPECT_EQ(engine.notices, QStringList{c.notice});
            // The refusal is a notice, not the alert about a wrong folder. This test puts no
            // marker in the top folder, so an alert there would mean that markers were looked for
            // before the place was checked.
            EXPECT_TRUE(prompter.asked.isEmpty());
            EXPECT_FALSE(progress.isCopying());
            EXPECT_TRUE(store.profiles().isEmpty());
        }
    }
}

} // namespace
