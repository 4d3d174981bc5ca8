#pragma once

#include "platform/clock.h"

namespace quorvel::testsupport {

// A clock that stands still until the test moves it, in a fixed zone (UTC unless the test names another).
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime now, QTimeZone zone = QTimeZone::utc())
        : m_now(std::move(now)), m_zone(std::move(zone)) {}

    QDateTime now() const override { return m_now; }
    QTimeZone timeZone() const override { return m_zone; }
    void set(const QDateTime& now) { m_now = now; }

private:
    QDateTime m_now;
    QTimeZone m_zone;
};

} // namespace quorvel::testsupport
