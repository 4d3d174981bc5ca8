#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace quorvel {

class NoticeTimeline;

// The one place where the system's notices are shown: the text and "Dismiss" in a capsule over the window's bottom
// edge, shown while there is a notice.
class NoticeCapsule final : public QWidget {
    Q_OBJECT

public:
    explicit NoticeCapsule(NoticeTimeline& timeline, QWidget* parent = nullptr);

    // Where the capsule is drawn, in this widget, which is as wide as the window: the capsule is as wide as its words.
    QRect capsuleGeometry() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    NoticeTimeline& m_timeline;
    QWidget* m_pill;
    QLabel* m_text;
};

} // namespace quorvel
