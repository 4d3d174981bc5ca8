#include "windows/main/notice_timeline.h"

#include "platform/timer_scheduler.h"
#include "windows/main/notice_board.h"

#include <utility>

namespace quorvel {

NoticeTimeline::NoticeTimeline(NoticeBoard& board, TimerScheduler& timers, QObject* parent)
    : QObject(parent), m_board(board), m_timers(timers) {
    connect(&m_board, &NoticeBoard::noticeChanged, this, &NoticeTimeline::follow);
}

NoticeTimeline::~NoticeTimeline() = default;

void NoticeTimeline::setOnScreen(bool onScreen) {
    if (m_onScreen == onScreen)
        return;
    m_onScreen = onScreen;
    if (!onScreen) {
        // Leaving the screen ends the wait early: the notice it was for is cleared now rather than after 8 s.
        const QString waitingFor = m_waitingFor;
        stopWaiting();
        if (!waitingFor.isEmpty() && m_board.notice() == waitingFor)
            m_board.setNotice(QString());
    }
    follow();
}

QString NoticeTimeline::shownText() const {
    return m_shown;
}

void NoticeTimeline::dismiss() {
    m_board.setNotice(QString());
}

void NoticeTimeline::follow() {
    const QString current = m_onScreen ? m_board.notice() : QString();
    if (current != m_shown) {
        m_shown = current;
        emit shownTextChanged();
        if (!current.isEmpty())
            m_board.markShown(current);
    }
    if (current == m_waitingFor)
        return;
    stopWaiting();
    if (current.isEmpty())
        return;
    m_waitingFor = current;
    m_timer = m_timers.schedule(clearAfterSeconds, [this] {
        // The fired timer stays until the next wait replaces it: it must not be destroyed while it calls us.
        const QString waitingFor = std::exchange(m_waitingFor, QString());
        if (m_board.notice() == waitingFor)
            m_board.setNotice(QString());
    });
}

void NoticeTimeline::stopWaiting() {
    m_timer.reset();
    m_waitingFor.clear();
}

} // namespace quorvel
