/*
 * These tests pin down how a file reader with a small starting buffer returns files whole or in
 * blocks of lines. Whole reads are checked at, below and above the caller's limit, and a refusal
 * must differ from an empty file. Line reads gather the blocks given to the callback and compare
 * the joined bytes with the file. The buffers are 8 or 16 bytes, so that short test contents
 * already cross block ends and outgrow them.
 */
#include "platform/file_reader.h"

#include "test_home.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;

namespace {

TEST(FileReader, ReadsRegularFilesWholeThroughOneBuffer) {
    FileReader reader(16);
    const QString large = home() + u"/large file"_s;
    // The odd last byte shows a lost or misplaced tail: 100 bytes are six fills of 16 and 4 more.
    QByteArray content(100, 'x');
    content[99] = 'z';
    testsupport::writeFile(large, content);
    testsupport::writeFile(home() + u"/small"_s, "abc");
    testsupport::writeFile(home() + u"/empty"_s);

    EXPECT_EQ(reader.readAll(large, 100), QByteArrayView(content));
    EXPECT_EQ(reader.readAll(home() + u"/small"_s, 100), QByteArrayView("abc"));
    // An empty file is a successful read, so the optional must hold a view of no bytes. A missing
    // value would mean refusal.
    const std::optional<QByteArrayView> empty = reader.readAll(home() + u"/empty"_s, 100);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());

    // A pipe would block a reader until someone writes to it.
    const QString fifo = home() + u"/pipe"_s;
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(reader.readAll(fifo, 100));
    EXPECT_FALSE(reader.readLines(fifo, 100, [](QByteArrayView) {}));
    EXPECT_FALSE(reader.readAll(testsupport::makeFolder(home() + u"/folder"_s), 100));
    EXPECT_FALSE(reader.readAll(home() + u"/missing"_s, 100));

    // A file larger than its kind allows is refused, and the buffer does not grow for it.
    EXPECT_FALSE(reader.readAll(large, 99));
    // A new reader has not yet grown for the 100-byte file read above.
    FileReader fresh(16);
    const QString huge = home() + u"/huge"_s;
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 3 << 30 is 3221225472, more than a signed 32-bit integer holds, so a size squeezed into
        // one would turn negative and slip under the limit. The cast comes before the shift for
        // the same reason.
        ASSERT_TRUE(file.resize(qint64(3) << 30));
    }
    EXPECT_FALSE(fresh.readAll(huge, 1000));
    EXPECT_EQ(fresh.readAll(home() + u"/small"_s, 1000), QByteArrayView("abc"));
}

TEST(FileReader, HandsOverWholeLinesWhateverTheirLength) {
    struct Case {
        const char* what;
        QByteArray content;
    };
    // With a 16-byte buffer, the second case's first fill would hold one 11-byte line and 5 bytes
    // of the next, which must wait for their line feed.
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
        EXPECT_TRUE(reader.readLines(path, 1000, [&](QByteArrayView block) {
            EXPECT_FALSE(block.isEmpty()) << c.what;
            // Looks at what came before this block, so the last block is exempt and may lack a
            // line feed.
            if (!joined.isEmpty() && !joined.endsWith('\n'))
                everyBlockEndsAtALine = false;
            joined += block.toByteArray();
            ++blocks;
        })) << c.what;
        EXPECT_EQ(joined, c.content) << c.what;
        EXPECT_TRUE(everyBlockEndsAtALine) << c.what;
        // The callback runs for every file but the empty one, where it must not run at all.
        EXPECT_EQ(blocks == 0, c.content.isEmpty()) << c.what;
    }
}

// A log is streamed whatever its size; only a line longer than the limit, which no real log line is, is left out, so
// a file that is one endless line costs no more memory than the limit.
TEST(FileReader, LinesLongerThanTheLimitAreSkipped) {
    const QByteArray tooLong(60, 'L');
    struct Case {
        const char* what;
        QByteArray content;
        QByteArray handedOver;
    };
    // The limit below is 20 bytes: 19 letters and a line feed just fit, while 60 letters do not.
    // The unended "end" is short enough and is still handed over.
    const Case cases[] = {
        {"a long line between short ones", "first\n" + tooLong + "\nsecond\nthird\n", "first\nsecond\nthird\n"},
        {"a long line first", tooLong + "\nafter\n", "after\n"},
        {"a long last line without its end", "kept\n" + tooLong, "kept\n"},
        {"two long lines in a row", tooLong + "\n" + tooLong + "\nend", "end"},
        {"a line just within the limit", QByteArray(19, 'w') + "\nnext\n", QByteArray(19, 'w') + "\nnext\n"},
        {"only one endless line", QByteArray(500, 'e'), ""},
    };
    for (const Case& c : cases) {
        const QString path = home() + u"/log.jsonl"_s;
        testsupport::writeFile(path, c.content);
        FileReader reader(8);
        QByteArray joined;
        // Skipping a line is not a failure: the result stays true even when nothing is handed
        // over.
        EXPECT_TRUE(reader.readLines(path, 20, [&](QByteArrayView block) { joined += block.toByteArray(); })) << c.what;
        EXPECT_EQ(joined, c.handedOver) << c.what;
    }
}

} // namespace
