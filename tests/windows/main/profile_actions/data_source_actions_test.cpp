/*
 * Runs DataSourceActions against a store and folders on disk, with the engine, the prompter, the
 * name dialog and the page's measuring replaced by recorders. A test sets what the user answers
 * and what counts as running, starts a duplicate or replace, waits on the event loop for the copy
 * to end, then compares notices, stored profiles and file contents. Refusals are checked from both
 * sides: the exact sentence shown, and the data left as it was. The copy progress is shared state,
 * so tables of cases finish it before the next case starts.
 */
#include "platform/file_ops.h"
#include "profiles/app_paths.h"
#include "windows/main/profile_actions/data_source_actions.h"

#include "claude_code_process.h"
#include "data_fixture.h"
#include "fake_engine_access.h"
#include "fake_prompter.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Members are built from top to bottom and destroyed in reverse. The actions object is built from
// the recorders above it and its lambdas use them, so it must stay declared after them.
class DataSourceTest : public testsupport::DataFixture {
protected:
    CopyRunner runner{progress};
    ProfileData data{store, runner, clock};
    testsupport::FakeEngineAccess engine;
    testsupport::FakePrompter prompter;
    // The names the duplicate dialog proposed, and what the user typed (none: cancelled).
    QStringList proposed;
    std::optional<QString> typed;
    // Measurements the page has not finished yet.
    QList<std::function<void()>> measuring;
    // Filled in step with the callbacks above: the entry at an index is the profile whose callback
    // was queued at the same index, until a test takes a callback out.
    QList<Profile> measured;
    DataSourceActions actions{store,
                              data,
                              progress,
                              engine,
                              prompter,
                              [this](const QString& name) {
                                  proposed.append(name);
                                  // Answers at once, so no real dialog opens and a duplicate goes
                                  // on within the same call.
                                  return typed;
                              },
                              [this](const Profile& profile, std::function<void()> done) {
                                  measured.append(profile);
                                  // The callback is kept, not called, so a test decides when the
                                  // sizes count as measured.
                                  measuring.append(std::move(done));
                              }};
    // A copy taken when the profile was added. Later changes in the store do not reach it, so
    // tests look the profile up by id to see them.
    Profile work = addProfile(u"Work"_s, u"work"_s);
    QString appSupport = home() + u"/Library/Application Support"_s;

    // Waits until the running copy has ended.
    void waitForCopy() {
        // Returns at once if no copy has begun, which is what a cancelled dialog needs. A failed
        // ASSERT here leaves only this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !progress.isCopying(); }, 60000));
        // Delivers events still queued when the copy ended, before the caller looks at the store.
        QCoreApplication::processEvents();
    }
    QStringList names() const {
        QStringList result;
        for (const Profile& profile : store.profiles())
            result.append(profile.name);
        return result;
    }
};

TEST_F(DataSourceTest, ADuplicateTakesTheNameTypedWithoutBlanksAtTheEnds) {
    struct Case {
        std::optional<QString> typed;
        std::optional<QString> created;
    };
    // Blanks are trimmed at the ends only: " \tClient A\t " becomes "Client A" with its inner
    // space kept. Three blanks become an empty name and still create a profile; only a cancelled
    // dialog creates none.
    const Case cases[] = {
        {u"Work Copy"_s, u"Work Copy"_s},
        {u" \tClient A\t "_s, u"Client A"_s},
        {u"   "_s, u""_s},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const qsizetype before = store.profiles().size();
        proposed.clear();
        typed = c.typed;

        actions.duplicate(work);
        waitForCopy();

        // The proposal stays "Work Copy" in later rounds too, although the first round has already
        // stored a profile of that name.
        EXPECT_EQ(proposed, QStringList{u"Work Copy"_s});
        ASSERT_EQ(store.profiles().size(), before + (c.created ? 1 : 0));
        if (!c.created)
            continue;
        const Profile copy = store.profiles().last();
        EXPECT_EQ(copy.name, *c.created);
        EXPECT_NE(copy.id, work.id);
        EXPECT_TRUE(files::liesInside(copy.desktopDir, profilesRoot));
        // Compared by folder key as well as by id, since two profiles with different ids could
        // still share one folder.
        EXPECT_NE(files::folderKey(copy.desktopDir), files::folderKey(work.desktopDir));
        EXPECT_EQ(readFile(copy.desktopDir + u"/Local State"_s), "Work desktop");
        EXPECT_EQ(readFile(copy.codeDir + u"/settings.json"_s), "Work code");
    }
    // Nothing is said after a duplicate: the new profile shows in the list.
    EXPECT_TRUE(engine.notices.isEmpty());
    // The command's file name comes from the trimmed name: "Client A" gives claude-client-a.
    EXPECT_TRUE(files::exists(paths::binURL() + u"/claude-client-a"_s));
}

TEST_F(DataSourceTest, ADuplicateIsRefusedWhileAnotherCopyRunsOrTheProfileWasOpenedMeanwhile) {
    struct Case {
        const char* what;
        bool copyRunning;
        bool running;
        QString notice;
    };
    // The "both" case fixes the order: the running copy is named before the open profile.
    const Case cases[] = {
        {"a copy runs", true, false, u"Another copy is still running."_s},
        {"both", true, true, u"Another copy is still running."_s},
        {"the profile was opened after the dialog came up", false, true,
         u"Quit “Work” first, then duplicate it, so no data is mid-write."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.notices.clear();
        engine.running = c.running ? QSet<QUuid>{work.id} : QSet<QUuid>{};
        if (c.copyRunning)
            progress.start(u"Copying sessions from “Home”"_s);

        // Called directly, past the name dialog, to stand for the moment after the name was typed.
        actions.startDuplicate(work, u"Work Copy"_s);

        EXPECT_EQ(engine.notices, QStringList{c.notice});
        // A refused duplicate must not take over the progress title of the copy already running,
        // nor set one when none runs.
        EXPECT_EQ(progress.title(), c.copyRunning ? u"Copying sessions from “Home”"_s : QString());
        progress.finish();
        EXPECT_EQ(names(), QStringList{u"Work"_s});
    }
}

TEST_F(DataSourceTest, TheReplaceMenuLeavesOutTheProfilesOwnFolderHoweverItIsWritten) {
    const QString defaultDesktop = appSupport + u"/Claude"_s;
    makeCandidate(u"Default"_s, defaultDesktop, home() + u"/.claude"_s);
    makeCandidate(u"Home"_s, appSupport + u"/Claude-Home"_s, home() + u"/.claude"_s);
    makeCandidate(u"Team"_s, appSupport + u"/Claude-Team"_s, home() + u"/.claude"_s);
    testsupport::makeLink(appSupport + u"/Claude-Team"_s, home() + u"/team link"_s);
    // Home is dismissed as an import, yet each list below still expects it: dismissing does not
    // take a source out of this menu.
    store.setDismissedImports({appSupport + u"/Claude-Home"_s});
    struct Case {
        const char* what;
        QString desktopDir;
        std::optional<QString> importedFrom;
        QStringList titles;
    };
    // The two paths are compared differently. A "~" in the profile's own folder is resolved, so
    // Default drops out in the first case; a "~" in the recorded source is not, so Home stays
    // unmarked in the last.
    const Case cases[] = {
        {"its own folder, with a \"~\"",
         u"~/Library/Application Support/Claude"_s,
         std::nullopt,
         {u"Home"_s, u"Team"_s}},
        {"its own folder through a link", home() + u"/team link"_s, std::nullopt, {u"Default"_s, u"Home"_s}},
        {"a folder of its own elsewhere, copied from Home",
         work.desktopDir,
         appSupport + u"/Claude-Home"_s,
         {u"Default"_s, u"Home (original source)"_s, u"Team"_s}},
        {"the source written another way is not marked",
         work.desktopDir,
         u"~/Library/Application Support/Claude-Home"_s,
         {u"Default"_s, u"Home"_s, u"Team"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile profile = work;
        profile.desktopDir = c.desktopDir;
        profile.importedFrom = c.importedFrom;
        QStringList titles;
        for (const ReplaceChoice& choice : DataSourceActions::replaceChoices(profile))
            titles.append(choice.title);
        EXPECT_EQ(titles, c.titles);
    }
    Profile copied = work;
    EXPECT_EQ(DataSourceActions::copiedFrom(copied), std::nullopt);
    copied.importedFrom = appSupport + u"/Claude-Home"_s;
    // The source is shown with the home folder shortened to "~".
    EXPECT_EQ(DataSourceActions::copiedFrom(copied), u"~/Library/Application Support/Claude-Home"_s);
}

TEST_F(DataSourceTest, AReplaceChecksTheProfileTheSourceAndRunningCopiesInThisOrder) {
    const ImportCandidate source =
        makeCandidate(u"Home"_s, appSupport + u"/Claude-Home"_s, home() + u"/.claude-home"_s);
    const QString quitSource = u"Quit “Home” Claude first, then replace."_s;
    const QString anotherCopy = u"Another copy is still running."_s;
    // The profile's Claude Code, started with its command: a process whose environment names the Code folder.
    const std::unique_ptr<QProcess> claudeCode = testsupport::startClaudeCodeOf(work.codeDir);
    ASSERT_EQ(claudeCode->state(), QProcess::Running);
    const QString quitClaudeCode =
        u"“sleep” (process %1) uses the Claude Code folder of “Work”. Quit it first, then replace."_s.arg(
            claudeCode->processId());
    struct Case {
        const char* what;
        bool profileRuns;
        bool sourceInUse;
        bool copyRunning;
        QStringList notices;
    };
    // Each case removes the obstacle that won in the one before, so its notice shows which check
    // comes next. Claude Code runs throughout but is named only once the other three are gone.
    const Case cases[] = {
        {"the profile runs: nothing happens, nothing is said", true, true, true, {}},
        {"the source Claude runs", false, true, true, {quitSource}},
        {"another copy runs", false, false, true, {anotherCopy}},
        {"the profile's Claude Code runs", false, false, false, {quitClaudeCode}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.notices.clear();
        engine.running = c.profileRuns ? QSet<QUuid>{work.id} : QSet<QUuid>{};
        engine.busyFolders = c.sourceInUse ? QSet<QString>{source.desktopDir} : QSet<QString>{};
        if (c.copyRunning)
            progress.start(u"Duplicating “Other”"_s);
        // Answers are button positions: 0 backs up and replaces, 1 cancels.
        prompter.answers = {0};

        actions.chooseReplaceSource(work, source);

        EXPECT_EQ(engine.notices, c.notices);
        progress.finish();
        EXPECT_EQ(readFile(work.desktopDir + u"/Local State"_s), "Work desktop");
        // No backup folder may appear, as a refusal has to come before the old data is moved
        // aside.
        EXPECT_TRUE(QDir(profilesRoot + u"/work"_s).entryList({u"*.backup-*"_s}, QDir::AllEntries).isEmpty());
    }
    claudeCode->kill();
    claudeCode->waitForFinished();
    // One question per case: the user is asked even where the replace is then refused.
    ASSERT_EQ(prompter.asked.size(), 4);
    EXPECT_EQ(prompter.asked[0].message, u"Replace “Work” data with “Home”?"_s);
    EXPECT_EQ(prompter.asked[0].buttons, (QStringList{u"Back Up Current Data and Replace"_s, u"Cancel"_s}));
    // Neither button position, so no button is preselected for a step that replaces data.
    EXPECT_EQ(prompter.asked[0].defaultButton, -1);
}

TEST_F(DataSourceTest, AReplaceKeepsTheOldDataUnderItsBackupNameAndReportsOnceMeasured) {
    const ImportCandidate source =
        makeCandidate(u"Home"_s, appSupport + u"/Claude-Home"_s, home() + u"/.claude-home"_s);

    prompter.answers = {1};
    actions.chooseReplaceSource(work, source);
    EXPECT_FALSE(progress.isCopying());

    prompter.answers = {0};
    actions.chooseReplaceSource(work, source);
    // Waits for the request to measure, which comes after the copy, not merely for the progress to
    // end.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !measuring.isEmpty(); }, 60000));

    EXPECT_EQ(readFile(work.desktopDir + u"/Local State"_s), "Home desktop");
    EXPECT_EQ(readFile(work.codeDir + u"/settings.json"_s), "Home code");
    EXPECT_EQ(readFile(work.desktopDir + backupSuffix() + u"/Local State"_s), "Work desktop");
    EXPECT_EQ(readFile(work.codeDir + backupSuffix() + u"/settings.json"_s), "Work code");
    EXPECT_EQ(readFile(source.desktopDir + u"/Local State"_s), "Home desktop");
    EXPECT_EQ(store.profile(work.id)->importedFrom, source.desktopDir);

    // The line waits for the page's new sizes, measured on the profile as it now is.
    EXPECT_TRUE(engine.notices.isEmpty());
    ASSERT_EQ(measuring.size(), 1);
    // The page gets the updated profile, not the one passed in, which had no source recorded.
    EXPECT_EQ(measured[0].importedFrom, source.desktopDir);
    measuring.takeFirst()();
    EXPECT_EQ(engine.notices, QStringList{u"“Work” now has a fresh copy of “Home”. The previous data is kept in a "
                                          u".backup folder. In Claude Code run /login once."_s});
}

TEST_F(DataSourceTest, AReplaceOfAProfileUsedInPlaceIsRefusedInTheOperationsWords) {
    Profile inPlace = work;
    // Only the desktop folder is moved outside the profiles root; the Code folder stays, and the
    // replace is refused all the same.
    inPlace.desktopDir = appSupport + u"/Claude"_s;
    writeFile(inPlace.desktopDir + u"/Local State"_s, "in place");
    store.update(inPlace);
    const ImportCandidate source =
        makeCandidate(u"Home"_s, appSupport + u"/Claude-Home"_s, home() + u"/.claude-home"_s);

    actions.startReplace(inPlace, source);
    // The refusal is awaited because it may arrive after the call has returned.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !engine.notices.isEmpty(); }, 60000));

    EXPECT_EQ(engine.notices, QStringList{u"“Work” uses the original folders in place, so there is nothing to "
                                          u"re-copy. Create a new profile with Copy instead."_s});
    EXPECT_EQ(readFile(inPlace.desktopDir + u"/Local State"_s), "in place");
    EXPECT_TRUE(measuring.isEmpty());
}

TEST_F(DataSourceTest, AReplaceStillReportsWhenThePageGoesWhileItMeasures) {
    const ImportCandidate source =
        makeCandidate(u"Home"_s, appSupport + u"/Claude-Home"_s, home() + u"/.claude-home"_s);
    // A second actions object on the same store and progress, which the test can destroy early.
    // Its measuring drops the callback, so the sizes never arrive.
    auto page = std::make_unique<DataSourceActions>(
        store, data, progress, engine, prompter, [](const QString&) { return std::nullopt; },
        [](const Profile&, std::function<void()>) {});

    page->startReplace(work, source);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.profile(work.id)->importedFrom.has_value(); }, 60000));
    EXPECT_TRUE(engine.notices.isEmpty());
    page.reset();

    // No events run between the reset and this check, so the report must be made while the object
    // is being destroyed, and only once.
    ASSERT_EQ(engine.notices.size(), 1);
    EXPECT_TRUE(engine.notices[0].startsWith(u"“Work” now has a fresh copy of “Home”."_s));
}

} // namespace
