#pragma once

#include <QObject>

#include <memory>
#include <optional>

namespace quorvel {

class IdleInhibitor;
class ScheduledTimer;
class TimerScheduler;

// Keeps the machine awake for Claude, for a number of minutes or until turned off, with one idle lock and one
// one-shot timer. The system is asked for the lock without waiting: keep-awake turns on when the lock comes, and a
// lock the system refuses leaves it off without a message. Never more than one lock is held or asked for at a time:
// choices made while the system has not answered yet replace one another, and the last one counts.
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
    // Whether the system has been asked for a lock and has not answered yet.
    bool asking() const { return m_asking; }

    // Turns keep-awake on afresh: any earlier lock and timer go first, so a new duration counts from when the new lock
    // is held.
    void start(std::optional<int> minutes);
    // Turns keep-awake off; safe when it is already off.
    void stop();

signals:
    void activeChanged();

private:
    void setActive(bool active);
    void releaseLock();
    void askForLock();
    void lockAnswered(std::optional<quint32> assertion, quint64 choice);

    IdleInhibitor& m_inhibitor;
    TimerScheduler& m_timers;
    bool m_active = false;
    quint32 m_assertion = 0;
    std::unique_ptr<ScheduledTimer> m_timer;
    // The duration of the last start, while it stands (no stop since).
    std::optional<std::optional<int>> m_wanted;
    // Counts starts and stops, so an answer can tell whether the choice it was asked for still stands.
    quint64 m_choice = 0;
    bool m_asking = false;
};

} // namespace quorvel
