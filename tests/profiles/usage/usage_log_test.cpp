/*
 * Checks the two steps that turn log text into token sums: parseInternetTime, which gives
 * milliseconds since 1970 or nothing, and LogTally, which takes whole logs through add and gives
 * sums through totals. Both are driven by tables of cases, each with the text that names it on
 * failure. A line that is not accepted adds nothing, so the tally tests see a refusal as a sum of
 * 0.
 */
#include "profiles/usage/usage_log.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <limits>

using namespace quorvel;
using namespace quorvel::TokenUsage;

namespace {

// Lets Qt work out the expected value, so the parser is compared with a second reading of the
// time.
qint64 utcMs(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

TEST(InternetTime, AcceptsTheInternetFormWithAZoneOnly) {
    struct Case {
        const char* text;
        std::optional<qint64> expected;
    };
    // An offset is taken off to reach UTC: 09:35:09.5 at -04:30 is 14:05:09.5Z. Digits past the
    // milliseconds are cut, so .123456789 gives 123. A time before 1970 is a valid negative
    // number, which is why refusal is an empty optional and not a special value.
    const Case cases[] = {
        {"2025-01-31T14:05:09.123Z", utcMs("2025-01-31T14:05:09.123Z")},
        {"2025-01-31T14:05:09Z", utcMs("2025-01-31T14:05:09Z")},
        {"2025-01-31T16:05:09+02:00", utcMs("2025-01-31T14:05:09Z")},
        {"2025-01-31T09:35:09.5-04:30", utcMs("2025-01-31T14:05:09.500Z")},
        {"2025-01-31T14:05:09.123456789Z", utcMs("2025-01-31T14:05:09.123Z")},
        {"2024-02-29T00:00:00Z", utcMs("2024-02-29T00:00:00Z")},
        {"1969-12-31T23:59:59Z", -1000},
        {"2025-01-31T14:05:09", std::nullopt},
        {"2025-01-31T14:05:09.123", std::nullopt},
        {"2025-01-31 14:05:09Z", std::nullopt},
        {"2025-01-31t14:05:09Z", std::nullopt},
        {"2025-01-31T14:05:09.Z", std::nullopt},
        {"2025-01-31T14:05:09+0200", std::nullopt},
        {"2025-01-31T14:05:09+24:00", std::nullopt},
        {"2025-01-31T14:05Z", std::nullopt},
        {"2025-1-31T14:05:09Z", std::nullopt},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2025-13-01T00:00:00Z", std::nullopt},
        {"2025-01-31T24:00:00Z", std::nullopt},
        {"2025-01-31T14:05:60Z", std::nullopt},
        {"2025-01-31T14:05:09Z ", std::nullopt},
        {"2025-01-31", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseInternetTime(c.text), c.expected) << c.text;
}

// The input tokens a tally over everything since 1970 takes from one log.
qint64 countedInput(const QByteArray& log) {
    // With both bounds at 0, a record from 1970 or later falls in today's window and in the
    // week's, so either sum would do.
    LogTally tally(0, 0);
    tally.add(log);
    return tally.totals().weekInput;
}

TEST(LogTally, OnlyWellFormedUsageRecordsCount) {
    struct Case {
        const char* what;
        QByteArray log;
        qint64 input;
    };
    const QByteArray stamp = R"("timestamp":"2025-01-31T14:05:09.123Z")";
    // Each refused line differs from the accepted one in one respect. The numeric timestamp
    // 1738332309 is the same moment in seconds, yet only text counts; the bad UTF-8 sits in a
    // member the tally has no use for, and still the line is dropped. The first case has no line
    // end, so a last line without one must count.
    const Case cases[] = {
        {"a record", "{" + stamp + R"(,"message":{"usage":{"input_tokens":7,"output_tokens":3}}})", 7},
        {"other token fields ignored",
         "{" + stamp + R"(,"message":{"usage":{"cache_read_input_tokens":100,"input_tokens":7}}})", 7},
        {"line endings and blank lines",
         "\n\n{" + stamp + R"(,"message":{"usage":{"input_tokens":7}}})" + "\r\n\n{" + stamp +
             R"(,"message":{"usage":{"input_tokens":5}}})",
         12},
        {"a fraction", "{" + stamp + R"(,"message":{"usage":{"input_tokens":5.5}}})", 0},
        {"a whole number written as a fraction", "{" + stamp + R"(,"message":{"usage":{"input_tokens":5.0}}})", 0},
        {"an exponent", "{" + stamp + R"(,"message":{"usage":{"input_tokens":1e3}}})", 0},
        {"a text", "{" + stamp + R"(,"message":{"usage":{"input_tokens":"7"}}})", 0},
        {"null", "{" + stamp + R"(,"message":{"usage":{"input_tokens":null}}})", 0},
        {"beyond 64 bits", "{" + stamp + R"(,"message":{"usage":{"input_tokens":99999999999999999999}}})", 0},
        {"not JSON", "{" + stamp + R"(,"message":{"usage":{"input_tokens":7}})", 0},
        {"not an object", "[{" + stamp + R"(,"message":{"usage":{"input_tokens":7}}}])", 0},
        {"message not an object", "{" + stamp + R"(,"message":"usage","usage":{"input_tokens":7}})", 0},
        {"usage not an object", "{" + stamp + R"(,"message":{"usage":[7],"input_tokens":7}})", 0},
        {"usage outside message", "{" + stamp + R"(,"message":{},"usage":{"input_tokens":7}})", 0},
        {"no timestamp", R"({"message":{"usage":{"input_tokens":7}}})", 0},
        {"timestamp a number", R"({"timestamp":1738332309,"message":{"usage":{"input_tokens":7}}})", 0},
        {"timestamp without a zone",
         R"({"timestamp":"2025-01-31T14:05:09.123","message":{"usage":{"input_tokens":7}}})", 0},
        {"invalid UTF-8",
         "{" + stamp + R"(,"x":")" + QByteArray("\xff\xfe") + R"(","message":{"usage":{"input_tokens":7}}})", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(countedInput(c.log), c.input) << c.what;
}

TEST(LogTally, SumsStopAtTheLimitInsteadOfWrapping) {
    const QByteArray huge = R"({"timestamp":"2025-01-31T14:05:09Z","message":{"usage":{"input_tokens":)" +
                            QByteArray::number(std::numeric_limits<qint64>::max()) + "}}}\n";
    LogTally tally(0, 0);
    // Each record alone holds the largest qint64, so the second addition already passes the limit;
    // a plain sum would overflow, which is undefined for signed numbers.
    tally.add(huge + huge);
    EXPECT_EQ(tally.totals().weekInput, std::numeric_limits<qint64>::max());
    EXPECT_EQ(tally.totals().todayInput, std::numeric_limits<qint64>::max());
}

} // namespace
