#include "services/keep_awake/keep_awake.h"

#include "platform/idle_inhibitor.h"
#include "platform/timer_scheduler.h"

#include <QPointer>
#include <QTimer>

namespace quorvel {

KeepAwake& KeepAwake::shared() {
    static const std::unique_ptr<IdleInhibitor> inhibitor = createIdleInhibitor();
    static KeepAwake keepAwake(*inhibitor, TimerScheduler::system());
    return keepAwake;
}

KeepAwake::KeepAwake(IdleInhibitor& inhibitor, TimerScheduler& timers, QObject* parent)
    : QObject(parent), m_inhibitor(inhibitor), m_timers(timers) {}

KeepAwake::~KeepAwake() = default;

void KeepAwake::start(std::optional<int> minutes) {
    stop();
    const auto assertion = m_inhibitor.create(QString::fromUtf8(assertionName));
    if (!assertion)
        return;
    m_assertion = *assertion;
    setActive(true);
    if (!minutes)
        return;
    m_timer = m_timers.schedule(double(*minutes) * 60.0, [self = QPointer<KeepAwake>(this)] {
        // Not straight away: the timer that is firing belongs to the state stop() clears.
        if (self)
            QTimer::singleShot(0, self.data(), [object = self.data()] { object->stop(); });
    });
}

void KeepAwake::stop() {
    if (m_assertion != 0) {
        m_inhibitor.release(m_assertion);
        m_assertion = 0;
    }
    m_timer.reset();
    setActive(false);
}

void KeepAwake::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
}

} // namespace quorvel
