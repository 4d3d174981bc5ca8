#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace quorvel {

class NoticeBoard;
class ScheduledTimer;
class TimerScheduler;

// When the notice the main window shows goes away by itself: 8 seconds after its text came on screen, unless it
// was replaced or dismissed meanwhile. Posting the same text again does not restart the wait; a window that closes
// while its notice is current clears it at once.
class NoticeTimeline final : public QObject {
    Q_OBJECT

public:
    static constexpr double clearAfterSeconds = 8;

    NoticeTimeline(NoticeBoard& board, TimerScheduler& timers, QObject* parent = nullptr);
    ~NoticeTimeline() override;

    // The window's content came on screen (true) or left it (false).
    void setOnScreen(bool onScreen);
    bool isOnScreen() const { return m_onScreen; }

    // The capsule's text; empty while it is hidden.
    QString shownText() const;
    // The capsule's "Dismiss".
    void dismiss();

signals:
    void shownTextChanged();

private:
    void follow();
    void stopWaiting();

    NoticeBoard& m_board;
    TimerScheduler& m_timers;
    bool m_onScreen = false;
    QString m_shown;
    // The text whose 8 seconds are running, and its timer.
    QString m_waitingFor;
    std::unique_ptr<ScheduledTimer> m_timer;
};

} // namespace quorvel
