#pragma once

#include "windows/main/notice_board.h"

namespace quorvel::testsupport {

// A notice board that announces every post, also of the same text, as a view that sets it would.
class FakeNoticeBoard final : public NoticeBoard {
public:
    QString notice() const override { return text; }
    void setNotice(const QString& notice) override {
        text = notice;
        emit noticeChanged();
    }

    QString text;
};

} // namespace quorvel::testsupport
