/*
 * Checks ByteFinder, which is built from a needle and then asked for the first match in a haystack
 * at or after a start, with -1 for none. A table fixes the answers at edges such as block
 * boundaries, empty needles and odd starts. A random run then compares the finder with a plain
 * std::search over the same bytes.
 */
#include "platform/byte_search.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvel;

namespace {

qsizetype naiveIndex(QByteArrayView haystack, QByteArrayView needle, qsizetype from) {
    if (needle.isEmpty())
        return -1;
    // A start past the end is cut to the size, since the random run goes one past it. Callers must
    // not pass a negative start.
    const auto* found =
        std::search(haystack.begin() + std::min(from, haystack.size()), haystack.end(), needle.begin(), needle.end());
    return found == haystack.end() ? -1 : found - haystack.begin();
}

TEST(ByteFinder, FindsEveryOccurrenceWhereverItLies) {
    struct Case {
        const char* what;
        QByteArray haystack;
        QByteArray needle;
        qsizetype from;
        qsizetype expected;
    };
    // The filler byte is also the needle's first and last byte, so comparing those two alone would
    // give false matches.
    const QByteArray filler(40, '"');
    const Case cases[] = {
        {"at the start", "\"usage\"" + filler, "\"usage\"", 0, 0},
        {"across a block boundary", QByteArray(13, 'x') + "\"usage\"" + filler, "\"usage\"", 0, 13},
        {"across a wide block boundary", QByteArray(29, 'x') + "\"usage\"" + filler, "\"usage\"", 0, 29},
        {"in the last bytes", filler + "\"usage\"", "\"usage\"", 0, 40},
        {"the first and last bytes alone do not match", filler + "\"usags\"" + filler, "\"usage\"", 0, -1},
        {"overlapping occurrences from a later start", "aaaaaaaaaaaaaaaaaaaaaa", "aaa", 17, 17},
        {"one byte", filler + "x" + filler, "x", 0, 40},
        {"a needle longer than the buffer", "abc", "abcd", 0, -1},
        {"an empty needle", "abc", "", 0, -1},
        {"a start past the end", "abcabc", "abc", 7, -1},
        {"a negative start", "abcabc", "abc", -5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ByteFinder(c.needle).indexIn(c.haystack, c.from), c.expected) << c.what;
}

TEST(ByteFinder, AgreesWithAPlainSearchOnRandomText) {
    QRandomGenerator random(7);
    for (int round = 0; round < 2000; ++round) {
        QByteArray haystack(random.bounded(120), Qt::Uninitialized);
        for (char& byte : haystack)
            byte = char('a' + random.bounded(3));
        QByteArray needle(1 + random.bounded(6), Qt::Uninitialized);
        for (char& byte : needle)
            byte = char('a' + random.bounded(3));
        // Gives 0 to size + 1: for 5 bytes that is 0 to 6, so both the end and one past it are
        // tried.
        const qsizetype from = random.bounded(int(haystack.size()) + 2);
        ASSERT_EQ(ByteFinder(needle).indexIn(haystack, from), naiveIndex(haystack, needle, from))
            << haystack.constData() << " / " << needle.constData() << " from " << from;
    }
}

} // namespace
