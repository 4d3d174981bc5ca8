/*
 * Finds the reply lines in blocks of log text and sums their token counts for the week and for
 * today. A byte search picks out candidate lines, simdjson parses each one whole, and the line's
 * timestamp is turned into milliseconds since 1970 to be held against the two limits. A line
 * counts only after its structure, its time and then its message id have passed, in that order.
 * The parser, its line buffer, the seen ids and the sums live in the tally and carry over from one
 * block to the next.
 */
#include "profiles/usage/usage_log.h"

#include "platform/byte_search.h"

#include <simdjson.h>

#include <cstring>
#include <limits>
#include <string>

namespace quorvel::TokenUsage {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr qint64 daysFromCivil(qint64 year, unsigned month, unsigned day) {
    // Counting January and February to the year before puts the leap day at the end of the year.
    // 2025-01-31 becomes year 2024 with day of year 336, day of era 9102 in era 5, and the result
    // 20119.
    year -= month <= 2;
    // Division rounds toward zero, so a negative year is shifted first: January of year 0 becomes
    // year -1, which belongs to era -1.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = unsigned(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + qint64(dayOfEra) - 719468;
}

constexpr unsigned daysInMonth(qint64 year, unsigned month) {
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must be 1 to 12 here, since it indexes the table unchecked.
    return month == 2 && leap ? 29 : days[month - 1];
}

// A cursor over the text whose reads move it on success only, so a failed read leaves the position
// for the next attempt.
class TimeReader {
public:
    explicit TimeReader(std::string_view text) : m_text(text) {}

    // The count is fixed where it is called, so that the reads unroll: every reply line's stamp passes through here.
    template <std::size_t count> std::optional<unsigned> digits() {
        // The position never passes the end, so this subtraction cannot wrap around.
        if (m_text.size() - m_at < count)
            return std::nullopt;
        unsigned value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = m_text[m_at + i];
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + unsigned(c - '0');
        }
        m_at += count;
        return value;
    }

    bool take(char c) {
        if (m_at == m_text.size() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }

    bool atEnd() const { return m_at == m_text.size(); }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

// Sums of counts another program wrote: a value near the limits must not overflow into nonsense.
qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 sum = 0;
    // Two numbers overflow only when they share a sign, so the sign of b alone tells which limit
    // was crossed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 integerOrZero(simdjson::dom::object usage, std::string_view key) {
    int64_t value = 0;
    // A count that is missing, null, fractional or too large for 64 signed bits adds nothing,
    // while the line's other count still does.
    if (usage[key].get_int64().get(value) != simdjson::SUCCESS)
        return 0;
    return value;
}

} // namespace

std::optional<qint64> parseInternetTime(std::string_view text) {
    TimeReader reader(text);
    const auto year = reader.digits<4>();
    if (!year || !reader.take('-'))
        return std::nullopt;
    const auto month = reader.digits<2>();
    if (!month || !reader.take('-'))
        return std::nullopt;
    const auto day = reader.digits<2>();
    if (!day || !reader.take('T'))
        return std::nullopt;
    const auto hour = reader.digits<2>();
    if (!hour || !reader.take(':'))
        return std::nullopt;
    const auto minute = reader.digits<2>();
    if (!minute || !reader.take(':'))
        return std::nullopt;
    const auto second = reader.digits<2>();
    if (!second)
        return std::nullopt;

    unsigned millisecond = 0;
    if (reader.take('.')) {
        unsigned scale = 100;
        bool any = false;
        while (const auto digit = reader.digits<1>()) {
            millisecond += *digit * scale;
            // The scale runs 100, 10, 1, 0, so ".5" gives 500 and ".1239" gives 123: further
            // digits are read but add nothing.
            scale /= 10;
            any = true;
        }
        if (!any)
            return std::nullopt;
    }

    qint64 offsetMinutes = 0;
    if (!reader.take('Z')) {
        int sign = 0;
        if (reader.take('+'))
            sign = 1;
        else if (reader.take('-'))
            sign = -1;
        else
            return std::nullopt;
        const auto offsetHours = reader.digits<2>();
        if (!offsetHours || !reader.take(':'))
            return std::nullopt;
        const auto offsetMinute = reader.digits<2>();
        if (!offsetMinute || *offsetHours > 23 || *offsetMinute > 59)
            return std::nullopt;
        // The offset is how far local time is ahead of UTC and is subtracted below: 16:05:09+02:00
        // becomes 14:05:09 UTC.
        offsetMinutes = sign * qint64(*offsetHours * 60 + *offsetMinute);
    }
    if (!reader.atEnd())
        return std::nullopt;

    // The month is tested before daysInMonth is called, which relies on it. A leap second, written
    // as second 60, is refused.
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 || *minute > 59 ||
        *second > 59)
        return std::nullopt;
    const qint64 seconds =
        ((daysFromCivil(*year, *month, *day) * 24 + *hour) * 60 + *minute - offsetMinutes) * 60 + *second;
    return seconds * 1000 + millisecond;
}

struct LogTally::Parser {
    simdjson::dom::parser json;
    // The current line with the padding the parser reads past its end, reused for every line.
    std::string line;
};

LogTally::LogTally(qint64 weekStart, qint64 todayStart)
    : m_parser(std::make_unique<Parser>()), m_weekStart(weekStart), m_todayStart(todayStart) {}

// Defined here because the unique_ptr can delete a Parser only where that type is complete.
LogTally::~LogTally() = default;

// Only lines that carry a quoted "usage" can count, so the search jumps from one such mention to the next and
// parses just the line around it; the other lines are never looked at one by one.
void LogTally::add(QByteArrayView lines) {
    static const ByteFinder marker("\"usage\"");
    const char* const start = lines.data();
    const char* const end = start + lines.size();
    const char* at = start;
    while (at < end) {
        const qsizetype found = marker.indexIn(lines, at - start);
        if (found < 0)
            return;
        const char* const hit = start + found;
        // The position is the start of a line on every round, so when no line feed lies before the
        // hit, the line begins there.
        const auto* lineFeed = static_cast<const char*>(::memrchr(at, '\n', std::size_t(hit - at)));
        const char* lineStart = lineFeed ? lineFeed + 1 : at;
        const auto* lineEnd = static_cast<const char*>(std::memchr(hit, '\n', std::size_t(end - hit)));
        if (!lineEnd)
            lineEnd = end;
        // The three quoted keys a counted line needs take 27 bytes by themselves, so a line this
        // short cannot count.
        if (lineEnd - lineStart > 20)
            addLine(std::string_view(lineStart, std::size_t(lineEnd - lineStart)));
        // Going on after the whole line keeps one with several mentions from being parsed twice.
        at = lineEnd == end ? end : lineEnd + 1;
    }
}

void LogTally::addLine(std::string_view line) {
    std::string& padded = m_parser->line;
    // With the spare capacity in place simdjson can parse this buffer directly instead of copying
    // it first.
    padded.reserve(line.size() + simdjson::SIMDJSON_PADDING);
    padded.assign(line);
    simdjson::dom::object root;
    if (m_parser->json.parse(padded).get_object().get(root) != simdjson::SUCCESS)
        return;
    simdjson::dom::object message;
    simdjson::dom::object usage;
    std::string_view timestamp;
    // The marker may also stand elsewhere in the line, so the object must be found under the
    // message itself.
    if (root["message"].get_object().get(message) != simdjson::SUCCESS ||
        message["usage"].get_object().get(usage) != simdjson::SUCCESS ||
        root["timestamp"].get_string().get(timestamp) != simdjson::SUCCESS)
        return;
    const std::optional<qint64> when = parseInternetTime(timestamp);
    if (!when || *when < m_weekStart)
        return;
    std::string_view id;
    // The id is recorded only once the line is known to count, so a rejected line does not use it
    // up. A line without a text id cannot be matched with others and counts each time.
    if (message["id"].get_string().get(id) == simdjson::SUCCESS && !m_seen.insert(id))
        return;

    const qint64 output = integerOrZero(usage, "output_tokens");
    const qint64 input = integerOrZero(usage, "input_tokens");
    m_totals.weekOutput = saturatingAdd(m_totals.weekOutput, output);
    m_totals.weekInput = saturatingAdd(m_totals.weekInput, input);
    if (*when >= m_todayStart) {
        m_totals.todayOutput = saturatingAdd(m_totals.todayOutput, output);
        m_totals.todayInput = saturatingAdd(m_totals.todayInput, input);
    }
}

} // namespace quorvel::TokenUsage
