/*
 * Checks how byte counts and integers are put into text for a given locale: a table covers units,
 * rounding and sign in US English, and a second test compares German separators with English ones.
 */
#include "platform/number_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvel {
namespace {

struct SizeCase {
    qint64 bytes;
    const char* shown;
};

TEST(NumberFormat, ByteCountsReadLikeFileSizes) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Units step by 1000. KB shows whole numbers, MB up to one decimal, GB and above up to two,
    // and trailing zeros are dropped. The unit is settled after rounding: 999'960'000 would be
    // 1000.0 MB, so it reads "1 GB".
    const SizeCase cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {532, "532 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {999'499, "999 KB"},
        // Rounds up into the next unit rather than showing "1000 KB".
        {999'500, "1 MB"},
        {1'000'000, "1 MB"},
        {1'234'567, "1.2 MB"},
        {12'345'678, "12.3 MB"},
        {999'949'999, "999.9 MB"},
        {999'960'000, "1 GB"},
        {1'200'000'000, "1.2 GB"},
        {1'234'567'890, "1.23 GB"},
        {5'000'000'000'000, "5 TB"},
        {std::numeric_limits<qint64>::max(), "9.22 EB"},
        {-532, "-532 bytes"},
        {-1'234'567, "-1.2 MB"},
    };
    for (const auto& [bytes, shown] : cases)
        EXPECT_EQ(format::byteCount(bytes, english), QString::fromUtf8(shown)) << bytes;
}

TEST(NumberFormat, FollowsTheLocalesSeparators) {
    const QLocale german(QLocale::German, QLocale::Germany);
    // German swaps the two marks: a comma before decimals, dots between groups of three digits.
    EXPECT_EQ(format::byteCount(1'234'567, german), QStringLiteral("1,2 MB"));
    EXPECT_EQ(format::byteCount(2'000'000'000, german), QStringLiteral("2 GB"));
    EXPECT_EQ(format::integer(1'234'567, german), QStringLiteral("1.234.567"));
    EXPECT_EQ(format::integer(1'234'567, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("1,234,567"));
    EXPECT_EQ(format::integer(-42, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("-42"));
}

} // namespace
} // namespace quorvel
