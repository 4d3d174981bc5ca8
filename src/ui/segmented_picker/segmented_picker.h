#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QButtonGroup;

namespace quorvel {

// A row of joined segments of which exactly one is chosen, each with a title and an optional symbol.
class SegmentedPicker final : public QWidget {
    Q_OBJECT

public:
    struct Segment {
        QString title;
        QString symbol; // empty for none
    };

    explicit SegmentedPicker(const QList<Segment>& segments, QWidget* parent = nullptr);

    int current() const;
    // Chooses the segment without emitting currentChanged; -1 chooses none.
    void setCurrent(int index);
    int count() const;
    // The segment's button, for tests and accessibility.
    QWidget* segment(int index) const;

signals:
    // The user chose another segment.
    void currentChanged(int index);

private:
    QButtonGroup* m_group;
};

} // namespace quorvel
