/*
 * Implements the scheduler interface with one single-shot QTimer per request, owned by the handle
 * the caller receives, so dropping the handle drops the pending call with it.
 */
#include "platform/timer_scheduler.h"

#include <QTimer>

#include <chrono>
#include <cmath>

namespace quorvel {
namespace {

class QtScheduledTimer final : public ScheduledTimer {
public:
    QtScheduledTimer(double seconds, std::function<void()> fire) {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::CoarseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(fire));
        // Rounds to whole milliseconds: 1.5 becomes 1500, and 0.0004 becomes 0, which fires on a
        // coming pass of the event loop.
        m_timer.start(std::chrono::milliseconds(std::llround(seconds * 1000.0)));
    }

private:
    QTimer m_timer;
};

class QtTimerScheduler final : public TimerScheduler {
public:
    std::unique_ptr<ScheduledTimer> schedule(double seconds, std::function<void()> fire) override {
        return std::make_unique<QtScheduledTimer>(seconds, std::move(fire));
    }
};

} // namespace

TimerScheduler& TimerScheduler::system() {
    static QtTimerScheduler scheduler;
    return scheduler;
}

} // namespace quorvel
