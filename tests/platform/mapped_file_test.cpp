/*
 * Checks that MappedFile::open maps regular files, empty ones included, gives nothing for a pipe,
 * a folder or a missing path, and that moving hands the mapping over.
 */
#include "platform/mapped_file.h"

#include "test_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;

namespace {

TEST(MappedFile, GivesTheContentOfRegularFilesOnly) {
    const QString path = home() + u"/a file"_s;
    // Three blocks of 4096 bytes and 17 more, 12305 in all, with a different last byte to show
    // that the tail is there.
    QByteArray content(3 * 4096 + 17, 'x');
    content[content.size() - 1] = 'z';
    testsupport::writeFile(path, content);
    std::optional<MappedFile> mapped = MappedFile::open(path);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->bytes(), content);

    // A moved mapping stays valid and the emptied one gives nothing.
    MappedFile moved = std::move(*mapped);
    EXPECT_EQ(moved.bytes(), content);
    EXPECT_TRUE(mapped->bytes().isEmpty());

    // An empty file still opens, although mmap itself refuses a length of zero.
    testsupport::writeFile(home() + u"/empty"_s);
    const std::optional<MappedFile> empty = MappedFile::open(home() + u"/empty"_s);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes().isEmpty());

    // A pipe would block a reader until someone writes to it.
    const QString fifo = home() + u"/pipe"_s;
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(MappedFile::open(fifo));
    EXPECT_FALSE(MappedFile::open(testsupport::makeFolder(home() + u"/folder"_s)));
    EXPECT_FALSE(MappedFile::open(home() + u"/missing"_s));
}

} // namespace
