#pragma once

#include <QDateTime>

namespace quorvel {

// The current time, behind an interface so that tests can fix it.
class Clock {
public:
    Clock() = default;
    virtual ~Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // The current moment, in UTC.
    virtual QDateTime now() const = 0;

    // The system's own clock.
    static Clock& system();
};

} // namespace quorvel
