#pragma once

#include "profiles/usage/message_id_set.h"
#include "profiles/usage/token_usage.h"

#include <QByteArrayView>

#include <memory>
#include <optional>
#include <string_view>

namespace quorvel::TokenUsage {

// Milliseconds since 1970 of an internet date and time such as 2025-01-31T14:05:09.123Z or
// 2025-01-31T16:05:09+02:00 (fractional seconds optional, kept to the millisecond); none for anything else, a
// time without its zone included, since its moment would depend on where it is read.
std::optional<qint64> parseInternetTime(std::string_view text);

// The running sums of one scan. A message Claude Code logged more than once, in one file or several, counts once,
// so one tally sees every file of a scan.
class LogTally final {
public:
    // Lines stamped before weekStart are left out; those from todayStart on count for today too (milliseconds since
    // 1970).
    LogTally(qint64 weekStart, qint64 todayStart);
    ~LogTally();
    LogTally(const LogTally&) = delete;
    LogTally& operator=(const LogTally&) = delete;

    // Adds whole lines of a log file; the last may lack its line feed.
    void add(QByteArrayView lines);

    Totals totals() const { return m_totals; }

private:
    void addLine(std::string_view line);

    struct Parser;
    std::unique_ptr<Parser> m_parser;
    qint64 m_weekStart;
    qint64 m_todayStart;
    MessageIdSet m_seen;
    Totals m_totals;
};

} // namespace quorvel::TokenUsage
