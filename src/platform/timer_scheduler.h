#pragma once

#include <functional>
#include <memory>

namespace quorvel {

// A one-shot timer that is waiting to fire; destroying it cancels it.
class ScheduledTimer {
public:
    ScheduledTimer() = default;
    virtual ~ScheduledTimer() = default;
    ScheduledTimer(const ScheduledTimer&) = delete;
    ScheduledTimer& operator=(const ScheduledTimer&) = delete;
};

// One-shot timers on the event loop of the calling thread, behind an interface so that tests can fire them.
class TimerScheduler {
public:
    TimerScheduler() = default;
    virtual ~TimerScheduler() = default;
    TimerScheduler(const TimerScheduler&) = delete;
    TimerScheduler& operator=(const TimerScheduler&) = delete;

    // Calls fire once, seconds from now, unless the returned timer is destroyed first.
    virtual std::unique_ptr<ScheduledTimer> schedule(double seconds, std::function<void()> fire) = 0;

    // Real timers of the event loop.
    static TimerScheduler& system();
};

} // namespace quorvel
