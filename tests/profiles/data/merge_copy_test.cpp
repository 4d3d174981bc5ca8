/*
 * Checks mergeCopy, which adds to a destination whatever it lacks from a source and returns how
 * many entries it added. Existing files win whatever their age or size, so a second run over the
 * same folders adds nothing. Links inside the tree stay links, while a link given as the source
 * itself is followed.
 */
#include "platform/file_ops.h"
#include "profiles/data/merge_copy.h"

#include "special_files.h"
#include "test_home.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;

namespace {

TEST(MergeCopy, AddsWhatTheDestinationLacksAndOverwritesNothing) {
    const QString source = home() + u"/a/projects"_s;
    const QString destination = home() + u"/b/projects"_s;
    testsupport::writeFile(source + u"/p/same.jsonl"_s, "theirs");
    testsupport::writeFile(source + u"/p/new.jsonl"_s, "new");
    testsupport::writeFile(source + u"/q/deeper/.hidden"_s, "hidden");
    testsupport::writeFile(destination + u"/p/same.jsonl"_s, "mine, older and shorter");

    // new.jsonl and .hidden are counted; the folders q and q/deeper are created but not counted,
    // and same.jsonl is left alone.
    EXPECT_EQ(mergeCopy(source, destination), 2);
    EXPECT_EQ(testsupport::readFile(destination + u"/p/same.jsonl"_s), "mine, older and shorter");
    EXPECT_EQ(testsupport::readFile(destination + u"/p/new.jsonl"_s), "new");
    EXPECT_EQ(testsupport::readFile(destination + u"/q/deeper/.hidden"_s), "hidden");
    EXPECT_EQ(mergeCopy(source, destination), 0);
}

TEST(MergeCopy, CopiesLinksInsideAsLinksSoALinkBackUpTheTreeEnds) {
    const QString source = home() + u"/source"_s;
    testsupport::writeFile(source + u"/dir/file"_s, "data");
    // From inside dir this leads back to the source folder, so a walk that followed it would
    // descend into dir again without end.
    testsupport::makeLink(u".."_s, source + u"/dir/up"_s);
    testsupport::makeLink(u"dir/file"_s, source + u"/to-file"_s);
    testsupport::makeLink(u"gone"_s, source + u"/dangling"_s);
    testsupport::makeSocket(source + u"/socket"_s);
    // Opening a pipe for reading normally blocks until a writer appears, so it has to be
    // recognised by its type and left out.
    testsupport::makeFifo(source + u"/pipe"_s);
    const QString destination = home() + u"/destination"_s;

    // The file, the link up and the link to the file make three; the dangling link, the socket and
    // the pipe are not counted.
    EXPECT_EQ(mergeCopy(source, destination), 3);
    EXPECT_TRUE(QFileInfo(destination + u"/dir/up"_s).isSymLink());
    EXPECT_TRUE(QFileInfo(destination + u"/to-file"_s).isSymLink());
    // The link is relative, so in the destination it leads to the copied dir/file and not back to
    // the source.
    EXPECT_EQ(testsupport::readFile(destination + u"/to-file"_s), "data");
    for (const char* skipped : {"/dangling", "/socket", "/pipe"})
        EXPECT_FALSE(files::exists(destination + QString::fromLatin1(skipped), files::Links::DoNotFollow)) << skipped;
}

TEST(MergeCopy, CopiesASingleFileIntoAMissingFolderAndFollowsALinkGivenAsTheSource) {
    testsupport::writeFile(home() + u"/a/history.jsonl"_s, "history");
    EXPECT_EQ(mergeCopy(home() + u"/a/history.jsonl"_s, home() + u"/b/new/history.jsonl"_s), 1);
    EXPECT_EQ(testsupport::readFile(home() + u"/b/new/history.jsonl"_s), "history");

    // A missing source is not an error: it counts as nothing to add.
    EXPECT_EQ(mergeCopy(home() + u"/a/missing"_s, home() + u"/b/missing"_s), 0);
    EXPECT_FALSE(files::exists(home() + u"/b/missing"_s, files::Links::DoNotFollow));

    testsupport::writeFile(home() + u"/shared/todos/t.json"_s, "todo");
    testsupport::makeLink(home() + u"/shared/todos"_s, home() + u"/a/todos"_s);
    EXPECT_EQ(mergeCopy(home() + u"/a/todos"_s, home() + u"/b/todos"_s), 1);
    // The destination becomes a real folder with its own t.json, so it does not share files with
    // the folder behind the link.
    EXPECT_FALSE(QFileInfo(home() + u"/b/todos"_s).isSymLink());
    EXPECT_EQ(testsupport::readFile(home() + u"/b/todos/t.json"_s), "todo");
}

} // namespace
