#include "platform/file_reader.h"

#include "test_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;

namespace {

TEST(FileReader, ReadsRegularFilesWholeThroughOneBuffer) {
    FileReader reader(16);
    const QString large = home() + u"/large file"_s;
    QByteArray content(100, 'x');
    content[99] = 'z';
    testsupport::writeFile(large, content);
    testsupport::writeFile(home() + u"/small"_s, "abc");
    testsupport::writeFile(home() + u"/empty"_s);

    EXPECT_EQ(reader.readAll(large), QByteArrayView(content));
    EXPECT_EQ(reader.readAll(home() + u"/small"_s), QByteArrayView("abc"));
    const std::optional<QByteArrayView> empty = reader.readAll(home() + u"/empty"_s);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());

    // A pipe would block a reader until someone writes to it.
    const QString fifo = home() + u"/pipe"_s;
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(reader.readAll(fifo));
    EXPECT_FALSE(reader.readLines(fifo, [](QByteArrayView) {}));
    EXPECT_FALSE(reader.readAll(testsupport::makeFolder(home() + u"/folder"_s)));
    EXPECT_FALSE(reader.readAll(home() + u"/missing"_s));
}

TEST(FileReader, HandsOverWholeLinesWhateverTheirLength) {
    struct Case {
        const char* what;
        QByteArray content;
    };
    const Case cases[] = {
        {"short lines", "a\nbb\nccc\n"},
        {"lines across block ends", "0123456789\n0123456789\n0123456789\n"},
        {"a line longer than the buffer", QByteArray(50, 'l') + "\nshort\n" + QByteArray(40, 'm') + "\n"},
        {"no final line feed", "first\nlast line without its end"},
        {"one long line without any line feed", QByteArray(70, 'n')},
        {"only line feeds", "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"},
        {"an empty file", ""},
    };
    FileReader reader(16);
    for (const Case& c : cases) {
        const QString path = home() + u"/lines"_s;
        testsupport::writeFile(path, c.content);
        QByteArray joined;
        bool everyBlockEndsAtALine = true;
        int blocks = 0;
        EXPECT_TRUE(reader.readLines(path, [&](QByteArrayView block) {
            EXPECT_FALSE(block.isEmpty()) << c.what;
            if (!joined.isEmpty() && !joined.endsWith('\n'))
                everyBlockEndsAtALine = false;
            joined += block.toByteArray();
            ++blocks;
        })) << c.what;
        EXPECT_EQ(joined, c.content) << c.what;
        EXPECT_TRUE(everyBlockEndsAtALine) << c.what;
        EXPECT_EQ(blocks == 0, c.content.isEmpty()) << c.what;
    }
}

} // namespace
