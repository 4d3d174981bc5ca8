#pragma once

#include <QLabel>

class QTextLayout;

namespace quorvel {

// A label of plain text that wraps between words where it can and anywhere inside a word, such as a long path, that
// has no room on a line of its own: however narrow it is laid out, its text reads whole and never widens its window.
class WrappingLabel final : public QLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out in lines of the width; returns the height of them all.
    qreal layOut(QTextLayout& layout, qreal width) const;
};

} // namespace quorvel
