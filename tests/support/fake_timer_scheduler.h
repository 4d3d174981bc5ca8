#pragma once

#include "platform/timer_scheduler.h"

#include <QList>

#include <memory>

namespace quorvel::testsupport {

// Timers that fire only when the test says so. Every scheduled interval is recorded; a timer that was cancelled
// (destroyed) never fires.
class FakeTimerScheduler final : public TimerScheduler {
public:
    struct Entry {
        double seconds = 0;
        std::function<void()> fire;
        bool cancelled = false;
    };

    std::unique_ptr<ScheduledTimer> schedule(double seconds, std::function<void()> fire) override {
        auto entry = std::make_shared<Entry>(Entry{seconds, std::move(fire), false});
        m_entries.append(entry);
        return std::make_unique<Handle>(entry);
    }

    // Every interval asked for, in order.
    QList<double> intervals() const {
        QList<double> seconds;
        for (const auto& entry : m_entries)
            seconds.append(entry->seconds);
        return seconds;
    }

    // How many timers are waiting to fire.
    int pending() const {
        int count = 0;
        for (const auto& entry : m_entries)
            count += entry->cancelled ? 0 : 1;
        return count;
    }

    // Fires the newest timer that is still waiting; false when none is.
    bool fireLatest() {
        for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
            const auto entry = *it;
            if (entry->cancelled)
                continue;
            entry->cancelled = true;
            entry->fire();
            return true;
        }
        return false;
    }

private:
    class Handle final : public ScheduledTimer {
    public:
        explicit Handle(std::shared_ptr<Entry> entry) : m_entry(std::move(entry)) {}
        ~Handle() override { m_entry->cancelled = true; }

    private:
        std::shared_ptr<Entry> m_entry;
    };

    QList<std::shared_ptr<Entry>> m_entries;
};

} // namespace quorvel::testsupport
