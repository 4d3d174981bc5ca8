/*
 * Duplicates a profile on an engine started by the fixture, then opens the result, to show that
 * the two profiles share neither a process nor a folder. The source is opened first, so that a
 * duplicate is refused, and then quit, so that the next request goes through. Once the copy is in
 * the store it is opened, and the folders its process reports are compared with those the stored
 * profile names.
 */
#include "platform/file_ops.h"
#include "profiles/data/copy_progress.h"
#include "profiles/data/copy_runner.h"
#include "profiles/data/profile_data.h"
#include "windows/main/profile_actions/data_source_actions.h"
#include "windows/main/profile_actions/engine_access.h"

#include "engine_fixture.h"
#include "fake_prompter.h"
#include "hang_deadline.h"
#include "test_home.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

using DuplicateOpensTest = testsupport::EngineTest;

TEST_F(DuplicateOpensTest, ADuplicateRunsAsItsOwnProcessOnItsOwnFolders) {
    const Profile work = addProfile(u"Work"_s);
    writeFile(work.desktopDir + u"/Local State"_s, "signed in");
    writeFile(work.codeDir + u"/CLAUDE.md"_s, "notes");
    Engine& running = startEngine();
    SharedEngineAccess access(running);
    CopyProgress progress;
    CopyRunner runner(progress);
    ProfileData data(*store, runner, clock);
    testsupport::FakePrompter questions;
    // The two callbacks answer without a window: the first accepts the proposed name as it is,
    // which is where “Work Copy” comes from, and the second calls done at once.
    DataSourceActions actions(
        *store, data, progress, access, questions, [](const QString& proposed) { return proposed; },
        [](const Profile&, std::function<void()> done) { done(); });

    running.open(work);
    ASSERT_TRUE(waitUntilRunning(work));
    // Opened after the dialog came up: refused.
    actions.startDuplicate(work, u"Work Copy"_s);
    EXPECT_EQ(running.notice(), u"Quit “Work” first, then duplicate it, so no data is mid-write."_s);
    running.quit(work);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            running.refresh();
            return !running.isRunning(work);
        },
        quorvel::testsupport::hangDeadlineMs));

    actions.duplicate(work);
    // The copy goes on while the event loop turns, and a second profile in the store is the sign
    // that it ended. The new profile is then read as the last one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->profiles().size() == 2; }, 60000));
    const Profile copy = store->profiles().last();
    EXPECT_EQ(copy.name, u"Work Copy"_s);
    EXPECT_EQ(readFile(copy.desktopDir + u"/Local State"_s), "signed in");
    EXPECT_EQ(readFile(copy.codeDir + u"/CLAUDE.md"_s), "notes");

    running.open(copy);
    const std::optional<RunningApplication> app = waitUntilRunning(copy);
    ASSERT_TRUE(app);
    EXPECT_FALSE(running.isRunning(work));
    // The record comes from the started process itself, so the checks below cover what it was
    // given, not just what the profile says.
    const std::optional<testsupport::FixtureRecord> start = testsupport::waitForFixtureRecord(app->processIdentifier);
    ASSERT_TRUE(start);
    EXPECT_EQ(startsOf(copy).size(), 1);
    EXPECT_EQ(files::folderKey(start->dataDir), files::folderKey(copy.desktopDir));
    EXPECT_EQ(files::folderKey(start->env.value(u"CLAUDE_CONFIG_DIR"_s)), files::folderKey(copy.codeDir));
    EXPECT_NE(files::folderKey(copy.desktopDir), files::folderKey(work.desktopDir));
    EXPECT_NE(files::folderKey(copy.codeDir), files::folderKey(work.codeDir));
}

} // namespace
