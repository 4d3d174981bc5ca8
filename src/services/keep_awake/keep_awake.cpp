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
    releaseLock();
    ++m_choice;
    m_wanted = minutes;
    // One request at a time: a request in flight is answered first, and its answer then asks again for this choice.
    if (!m_asking)
        askForLock();
}

void KeepAwake::stop() {
    ++m_choice;
    m_wanted.reset();
    releaseLock();
}

void KeepAwake::releaseLock() {
    if (m_assertion != 0) {
        m_inhibitor.release(m_assertion);
        m_assertion = 0;
    }
    m_timer.reset();
    setActive(false);
}

void KeepAwake::askForLock() {
    m_asking = true;
    m_inhibitor.create(QString::fromUtf8(assertionName),
                       [self = QPointer<KeepAwake>(this), choice = m_choice](std::optional<quint32> assertion) {
                           if (self)
                               self->lockAnswered(assertion, choice);
                       });
}

void KeepAwake::lockAnswered(std::optional<quint32> assertion, quint64 choice) {
    m_asking = false;
    if (choice != m_choice) {
        // The user chose again, or turned keep-awake off, while the system was answering.
        if (assertion)
            m_inhibitor.release(*assertion);
        if (m_wanted)
            askForLock();
        return;
    }
    if (!assertion)
        return;
    m_assertion = *assertion;
    setActive(true);
    const std::optional<int> minutes = *m_wanted;
    if (!minutes)
        return;
    m_timer = m_timers.schedule(double(*minutes) * 60.0, [self = QPointer<KeepAwake>(this)] {
        // Not straight away: the timer that is firing belongs to the state stop() clears.
        if (self)
            QTimer::singleShot(0, self.data(), [object = self.data()] { object->stop(); });
    });
}

void KeepAwake::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
}

} // namespace quorvel
