/*
 * Writes small log files below a test home, scans them with a clock held at one moment, and
 * compares the token sums for today and the week. The fixture ties the parts together: writeLog
 * puts lines made by record under "projects", and scan reads that folder with the fixture's clock.
 * Where records or files are to be left out, the inputs are different powers of two, so a wrong
 * sum tells which one was taken or missed.
 */
#include "profiles/usage/token_usage.h"

#include "fake_clock.h"
#include "test_home.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;

namespace {

// One log line. The output is ten times the input, so swapped fields show in the sums; without an
// id the line has no "id" member at all, not an empty one.
QByteArray record(const char* timestamp, qint64 input, std::optional<QByteArray> id = std::nullopt) {
    const QByteArray idMember = id ? R"("id":")" + *id + R"(",)" : QByteArray();
    return R"({"type":"assistant","timestamp":")" + QByteArray(timestamp) + R"(","message":{)" + idMember +
           R"("usage":{"input_tokens":)" + QByteArray::number(input) + R"(,"output_tokens":)" +
           QByteArray::number(input * 10) + "}}}\n";
}

// Qt sets file times only on an open file. Call this after the content is written, since a later
// write sets the time anew.
void setModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

class TokenUsageTest : public ::testing::Test {
protected:
    // Monday 31 March 2025, mid-morning in Berlin, the day after the clocks went forward: the week began on a
    // winter-time midnight, today on a summer-time one.
    const QTimeZone berlin{"Europe/Berlin"};
    // Takes berlin, so it must stay declared after it: members are initialised in the order of
    // declaration.
    testsupport::FakeClock clock{QDateTime(QDate(2025, 3, 31), QTime(10, 0), berlin), berlin};
    const QString codeDir = home() + u"/code dir"_s;

    QString writeLog(const QString& relative, const QByteArray& content) {
        const QString path = codeDir + u"/projects/"_s + relative;
        testsupport::writeFile(path, content);
        return path;
    }

    TokenUsage::Totals scan() const { return TokenUsage::scan(codeDir, clock); }
};

TEST_F(TokenUsageTest, NoLogsGiveZeros) {
    EXPECT_EQ(scan(), TokenUsage::Totals{});
    testsupport::makeFolder(codeDir + u"/projects"_s);
    EXPECT_EQ(scan(), TokenUsage::Totals{});
}

TEST_F(TokenUsageTest, DaysBeginAtLocalMidnightAcrossTheClockChange) {
    writeLog(u"p/session.jsonl"_s, record("2025-03-30T23:59:00+02:00", 1) + // yesterday 23:59
                                       record("2025-03-30T22:00:00Z", 2) +  // today 00:00
                                       record("2025-03-31T09:59:59.999+02:00", 4) +
                                       record("2025-03-24T23:00:00.000Z", 8) + // six days back, 00:00
                                       record("2025-03-24T22:59:59Z", 16) +    // a second before that
                                       record("2025-03-25T00:00:00", 32));     // no zone
    // The week starts on 25 March 00:00 at +01:00, which is 24 March 23:00Z. Counting back six
    // times 24 hours from today's midnight (30 March 22:00Z) would give 22:00Z and wrongly let in
    // the record with 16.
    const TokenUsage::Totals totals = scan();
    EXPECT_EQ(totals.todayInput, 2 + 4);
    EXPECT_EQ(totals.todayOutput, 20 + 40);
    EXPECT_EQ(totals.weekInput, 1 + 2 + 4 + 8);
    EXPECT_EQ(totals.weekOutput, 10 + 20 + 40 + 80);
}

TEST_F(TokenUsageTest, OnlyVisibleLogFilesChangedInTheWindowAreRead) {
    writeLog(u"a/session.jsonl"_s, record("2025-03-31T08:00:00Z", 1));
    writeLog(u"a/deep/er/session.jsonl"_s, record("2025-03-31T08:00:00Z", 2));
    const QString old = writeLog(u"old.jsonl"_s, record("2025-03-31T08:00:00Z", 4));
    setModified(old, clock.now().addDays(-8));
    const QString recent = writeLog(u"recent.jsonl"_s, record("2025-03-31T08:00:00Z", 8));
    setModified(recent, clock.now().addDays(-5));
    writeLog(u"upper.JSONL"_s, record("2025-03-31T08:00:00Z", 16));
    writeLog(u"plain.json"_s, record("2025-03-31T08:00:00Z", 32));
    writeLog(u".hidden/session.jsonl"_s, record("2025-03-31T08:00:00Z", 64));
    writeLog(u".session.jsonl"_s, record("2025-03-31T08:00:00Z", 128));
    writeLog(u"session.jsonl.bak"_s, record("2025-03-31T08:00:00Z", 256));
    testsupport::writeFile(codeDir + u"/elsewhere.jsonl"_s, record("2025-03-31T08:00:00Z", 512));
    // Every record here is inside the window, so only the file's place, name or time can leave it
    // out: 1, 2 and 8 make 11.
    EXPECT_EQ(scan().weekInput, 1 + 2 + 8);
}

TEST_F(TokenUsageTest, AMessageLoggedMoreThanOnceCountsOnce) {
    writeLog(u"one.jsonl"_s, record("2025-03-31T08:00:00Z", 1, "msg_a") + record("2025-03-31T08:00:01Z", 2, "msg_b") +
                                 record("2025-03-31T08:00:02Z", 2, "msg_b") + record("2025-03-31T08:00:03Z", 4) +
                                 record("2025-03-31T08:00:03Z", 4) + record("2025-03-01T08:00:00Z", 100, "msg_c"));
    // Another session's file repeats a message; an id seen only outside the window does not hide a later line.
    writeLog(u"two/other.jsonl"_s,
             record("2025-03-31T09:00:00Z", 1, "msg_a") + record("2025-03-31T09:00:00Z", 8, "msg_c"));
    // Both lines of "msg_a" carry 1, so the sum does not depend on which file is read first. The
    // two equal lines without an id both count.
    const TokenUsage::Totals totals = scan();
    EXPECT_EQ(totals.weekInput, 1 + 2 + 4 + 4 + 8);
    EXPECT_EQ(totals.todayInput, 1 + 2 + 4 + 4 + 8);
}

} // namespace
