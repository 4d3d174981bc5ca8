/*
 * Checks, on files written to disk, how Claude setup is copied from one profile to another and how
 * a code folder gets its first .claude.json from the home folder. Each test lays out the source,
 * makes the call and reads the result back. Both operations only fill gaps: an item already in the
 * target stays as it is, and no folder is made when there is nothing to put in it.
 */
#include "platform/file_ops.h"
#include "profiles/data/setup_copy.h"
#include "profiles/profile.h"

#include "data_fixture.h"
#include "test_home.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::profileIn;

namespace {

TEST(CopyClaudeSetup, CopiesWholeItemsTheTargetLacksAndLeavesTheRest) {
    const Profile source = profileIn(u"source"_s);
    const Profile target = profileIn(u"target"_s);
    for (const char* file : {"settings.json", "CLAUDE.md", "agents/reviewer.md", "commands/ship.md",
                             "skills/s/SKILL.md", "hooks/pre.sh", "output-styles/terse.md"})
        testsupport::writeFile(source.codeDir + u'/' + QString::fromLatin1(file), "source");
    testsupport::writeFile(source.desktopDir + u"/claude_desktop_config.json"_s, "{}");
    testsupport::writeFile(source.codeDir + u"/history.jsonl"_s, "not setup");
    testsupport::makeFolder(target.codeDir + u"/agents"_s);
    testsupport::writeFile(target.codeDir + u"/CLAUDE.md"_s, "mine");

    // Eight items are on offer, seven names in the code folder and the desktop config; the
    // target's own agents and CLAUDE.md rule out two, so 8 - 2 = 6. A folder counts as one item.
    EXPECT_EQ(copyClaudeSetup(source, target), 6);
    EXPECT_TRUE(files::isFolder(target.codeDir + u"/agents"_s));
    // Even an empty agents folder counts as present, so nothing is merged into it.
    EXPECT_FALSE(files::exists(target.codeDir + u"/agents/reviewer.md"_s));
    EXPECT_EQ(testsupport::readFile(target.codeDir + u"/CLAUDE.md"_s), "mine");
    EXPECT_EQ(testsupport::readFile(target.codeDir + u"/skills/s/SKILL.md"_s), "source");
    EXPECT_EQ(testsupport::readFile(target.desktopDir + u"/claude_desktop_config.json"_s), "{}");
    EXPECT_FALSE(files::exists(target.codeDir + u"/history.jsonl"_s));
    // The result counts copies made, not items offered, so a repeated run gives 0.
    EXPECT_EQ(copyClaudeSetup(source, target), 0);
}

TEST(CopyClaudeSetup, CreatesMissingFoldersAndCountsWhatTheSourceHas) {
    const Profile source = profileIn(u"source"_s);
    testsupport::writeFile(source.desktopDir + u"/claude_desktop_config.json"_s, "{}");
    EXPECT_EQ(copyClaudeSetup(source, profileIn(u"desktop-only"_s)), 1);
    // The source has no code items yet, so the target's code folder must not appear.
    EXPECT_FALSE(files::exists(profileIn(u"desktop-only"_s).codeDir));

    testsupport::writeFile(source.codeDir + u"/settings.json"_s, "{}");
    testsupport::writeFile(source.codeDir + u"/commands/a.md"_s, "a");
    // The desktop config, settings.json and the commands folder make 3.
    EXPECT_EQ(copyClaudeSetup(source, profileIn(u"fresh"_s)), 3);
    EXPECT_EQ(testsupport::readFile(profileIn(u"fresh"_s).codeDir + u"/commands/a.md"_s), "a");
}

TEST(SeedClaudeJSON, CopiesTheHomeFilesOnlyIntoAFolderWithoutOne) {
    const QString fresh = home() + u"/fresh/code"_s;
    seedClaudeJSON(fresh);
    EXPECT_FALSE(files::exists(fresh));

    testsupport::writeFile(home() + u"/.claude.json"_s, "home");
    seedClaudeJSON(fresh);
    EXPECT_EQ(testsupport::readFile(fresh + u"/.claude.json"_s), "home");

    testsupport::writeFile(home() + u"/kept/.claude.json"_s, "kept");
    seedClaudeJSON(home() + u"/kept"_s);
    EXPECT_EQ(testsupport::readFile(home() + u"/kept/.claude.json"_s), "kept");
}

} // namespace
