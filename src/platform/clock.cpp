/*
 * Answers each call from Qt's current system time and zone, storing neither.
 */
#include "platform/clock.h"

namespace quorvel {
namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

} // namespace

QTimeZone Clock::timeZone() const {
    return QTimeZone::systemTimeZone();
}

Clock& Clock::system() {
    // Built on the first call, then shared by every caller.
    static SystemClock clock;
    return clock;
}

} // namespace quorvel
