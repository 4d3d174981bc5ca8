#pragma once

#include <QObject>

#include <memory>
#include <optional>

namespace quorvel {

class IdleInhibitor;
class ScheduledTimer;
class TimerScheduler;

// Keeps the machine awake for Claude, for a number of minutes or until turned off, with one idle lock and one
// one-shot timer. A lock the system refuses leaves it off without a message.
class KeepAwake final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    // The name the system lists the lock under.
    static constexpr const char* assertionName = "Quorvel: keep awake for Claude";

    // The instance on the desktop's idle inhibitor and the event loop's timers.
    static KeepAwake& shared();

    KeepAwake(IdleInhibitor& inhibitor, TimerScheduler& timers, QObject* parent = nullptr);
    ~KeepAwake() override;

    bool active() const { return m_active; }
    // The held lock; 0 means none.
    quint32 assertion() const { return m_assertion; }
    bool hasTimer() const { return m_timer != nullptr; }

    // Turns keep-awake on afresh: any earlier lock and timer go first, so a new duration counts from now.
    void start(std::optional<int> minutes);
    // Turns keep-awake off; safe when it is already off.
    void stop();

signals:
    void activeChanged();

private:
    void setActive(bool active);

    IdleInhibitor& m_inhibitor;
    TimerScheduler& m_timers;
    bool m_active = false;
    quint32 m_assertion = 0;
    std::unique_ptr<ScheduledTimer> m_timer;
};

} // namespace quorvel
