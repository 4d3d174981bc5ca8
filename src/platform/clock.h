#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace quorvel {

// The current time and the local time zone, behind an interface so that tests can fix it.
class Clock {
public:
    Clock() = default;
    virtual ~Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // The current moment, in UTC.
    virtual QDateTime now() const = 0;

    // The zone in which calendar days begin and end: the system's own, unless a test fixes another.
    virtual QTimeZone timeZone() const;

    // The system's own clock.
    static Clock& system();
};

} // namespace quorvel
