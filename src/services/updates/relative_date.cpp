/*
 * Turns the gap between two moments into a phrase by taking the largest unit that fits at least
 * once and counting it in whole units, rounded down.
 */
#include "services/updates/relative_date.h"

namespace quorvel {

QString relativeDateText(const QDateTime& date, const QDateTime& now) {
    const qint64 seconds = date.secsTo(now);
    const qint64 distance = seconds < 0 ? -seconds : seconds;
    if (distance < 60)
        return QStringLiteral("just now");
    struct Unit {
        qint64 seconds;
        const char* singular;
        const char* plural;
    };
    // The order matters: the loop stops at the first unit that fits, so larger units come first. A
    // gap of 364 days misses the year and gives 364 / 30, "12 months".
    static constexpr Unit units[] = {
        {365 * 24 * 3600, "year", "years"},
        {30 * 24 * 3600, "month", "months"},
        {7 * 24 * 3600, "week", "weeks"},
        {24 * 3600, "day", "days"},
        {3600, "hour", "hours"},
        {60, "minute", "minutes"},
    };
    for (const Unit& unit : units) {
        if (distance < unit.seconds)
            continue;
        const qint64 count = distance / unit.seconds;
        const QString amount =
            QStringLiteral("%1 %2").arg(count).arg(QString::fromLatin1(count == 1 ? unit.singular : unit.plural));
        return seconds < 0 ? QStringLiteral("in ") + amount : amount + QStringLiteral(" ago");
    }
    return QStringLiteral("just now");
}

} // namespace quorvel
