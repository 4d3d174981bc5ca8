#include "windows/main/notice_board.h"

#include "runtime/engine/engine.h"

namespace quorvel {

EngineNoticeBoard::EngineNoticeBoard(Engine& engine, QObject* parent) : NoticeBoard(parent), m_engine(engine) {
    connect(&m_engine, &Engine::noticeChanged, this, &NoticeBoard::noticeChanged);
}

QString EngineNoticeBoard::notice() const {
    return m_engine.notice();
}

void EngineNoticeBoard::setNotice(const QString& text) {
    m_engine.setNotice(text);
}

} // namespace quorvel
