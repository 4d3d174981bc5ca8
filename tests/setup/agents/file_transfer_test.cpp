/*
 * Covers the two ways files get into a setup folder: importing one chosen file, and pulling all
 * Markdown files of one kind from another folder. An import picks a free name and throws when it
 * fails, while a pull keeps relative paths, never replaces a file and reports failures only by
 * leaving them out of its counts. Both work in a subfolder of the target named after the kind.
 */
#include "setup/agents/file_transfer.h"

#include "platform/error.h"
#include "platform/file_ops.h"

#include "test_home.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Made when asked: the temporary home is set only once main runs.
QString source() {
    return home() + u"/source code"_s;
}
// Made when asked: the temporary home is set only once main runs.
QString target() {
    return home() + u"/target code"_s;
}

// Both sources have the stem "helper", and ".markdown" becomes ".md", so the second import
// collides with the first and gets "-2" instead of replacing it.
TEST(FileTransfer, ImportCopiesUnderTheNextFreeMarkdownName) {
    writeFile(home() + u"/Downloads/helper.markdown"_s, "one");
    writeFile(home() + u"/Downloads/other/helper.md"_s, "two");

    const QString first = importFile(home() + u"/Downloads/helper.markdown"_s, SetupKind::agents, target());
    EXPECT_EQ(first, target() + u"/agents/helper.md"_s);
    const QString second = importFile(home() + u"/Downloads/other/helper.md"_s, SetupKind::agents, target());
    EXPECT_EQ(second, target() + u"/agents/helper-2.md"_s);
    EXPECT_EQ(readFile(first), "one");
    EXPECT_EQ(readFile(second), "two");
}

TEST(FileTransfer, ImportRaisesTheFileSystemsError) {
    EXPECT_THROW(importFile(home() + u"/missing.md"_s, SetupKind::commands, target()), Error);
    // The kind folder cannot be made where a file stands.
    writeFile(home() + u"/blocked/commands"_s, "x");
    // The file to import does exist here, so the error can only come from the blocked folder.
    writeFile(home() + u"/a.md"_s, "a");
    EXPECT_THROW(importFile(home() + u"/a.md"_s, SetupKind::commands, home() + u"/blocked"_s), Error);
}

TEST(FileTransfer, PullCopiesWhatIsMissingAndKeepsWhatIsThere) {
    writeFile(source() + u"/commands/review.md"_s, "new review");
    writeFile(source() + u"/commands/ship.md"_s, "ship");
    writeFile(source() + u"/commands/team/deploy.md"_s, "deploy");
    writeFile(source() + u"/commands/.secret.md"_s, "hidden");
    writeFile(source() + u"/commands/notes.txt"_s, "not markdown");
    writeFile(target() + u"/commands/review.md"_s, "old review");

    // The first count is files copied, the second files already there: "ship" and "team/deploy"
    // are copied and "review" is kept. The hidden file and the text file are in neither.
    EXPECT_EQ(pullFiles(SetupKind::commands, source(), target()), (PullCounts{2, 1}));
    EXPECT_EQ(readFile(target() + u"/commands/review.md"_s), "old review");
    EXPECT_EQ(readFile(target() + u"/commands/ship.md"_s), "ship");
    EXPECT_EQ(readFile(target() + u"/commands/team/deploy.md"_s), "deploy");
    EXPECT_FALSE(files::exists(target() + u"/commands/.secret.md"_s));
    EXPECT_FALSE(files::exists(target() + u"/commands/notes.txt"_s));

    // Pulling again copies nothing, and the two files copied before now count as kept, which makes
    // three.
    EXPECT_EQ(pullFiles(SetupKind::commands, source(), target()), (PullCounts{0, 3}));
    // No agents were written to the source in this test; that gives zero counts, not an error.
    EXPECT_EQ(pullFiles(SetupKind::agents, source(), target()), (PullCounts{0, 0}));
}

TEST(FileTransfer, AFailedCopyIsInNeitherCount) {
    writeFile(source() + u"/agents/a.md"_s, "a");
    writeFile(source() + u"/agents/sub/b.md"_s, "b");
    // "sub" cannot become a folder in the target(): b.md fails, a.md still goes.
    writeFile(target() + u"/agents/sub"_s, "a file in the way");
    // One failure does not stop the pull or throw, so a caller sees it only as a total smaller
    // than the number of source files.
    EXPECT_EQ(pullFiles(SetupKind::agents, source(), target()), (PullCounts{1, 0}));
    EXPECT_EQ(readFile(target() + u"/agents/a.md"_s), "a");
}

} // namespace
