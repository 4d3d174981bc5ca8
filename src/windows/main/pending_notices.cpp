#include "windows/main/pending_notices.h"

#include "platform/error.h"
#include "platform/preferences_domain.h"
#include "windows/main/notice_board.h"

namespace quorvel {

PendingNotices::PendingNotices(NoticeBoard& board, PreferencesDomain& defaults, QObject* parent)
    : QObject(parent), m_board(board), m_defaults(defaults),
      m_pending(defaults.value(QString::fromLatin1(defaultsKey)).toStringList()) {
    m_pending.removeAll(QString());
    connect(&m_board, &NoticeBoard::noticeChanged, this, &PendingNotices::postNext);
    connect(&m_board, &NoticeBoard::noticeShown, this, &PendingNotices::shown);
    postNext();
}

void PendingNotices::add(const QString& text) {
    if (text.isEmpty() || m_pending.contains(text))
        return;
    m_pending.append(text);
    store();
    postNext();
}

void PendingNotices::withdraw(const QString& text) {
    if (!m_pending.removeOne(text))
        return;
    store();
    if (m_board.notice() == text)
        m_board.setNotice({});
    postNext();
}

// The board is free once its notice was shown and has gone, or was cleared with the window before it could show.
void PendingNotices::postNext() {
    if (m_pending.isEmpty() || !m_board.notice().isEmpty())
        return;
    m_board.setNotice(m_pending.constFirst());
}

void PendingNotices::shown(const QString& text) {
    if (m_pending.removeOne(text))
        store();
}

void PendingNotices::store() {
    try {
        if (m_pending.isEmpty())
            m_defaults.removeValue(QString::fromLatin1(defaultsKey));
        else
            m_defaults.setValue(QString::fromLatin1(defaultsKey), m_pending);
    } catch (const Error&) {
        // The notices still show in this session; only a later start would not repeat them.
    }
}

} // namespace quorvel
