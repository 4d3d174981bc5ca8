#pragma once

#include <QLabel>

class QTextLayout;

namespace quorvel {

// A label of plain text that wraps between words where it can and anywhere inside a word, such as a long path, that
// has no room on a line of its own: however narrow it is laid out, its text reads whole (or, held to a number of
// lines, up to its last one) and never widens its window.
class WrappingLabel final : public QLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(QWidget* parent = nullptr);

    // At most this many lines, 0 for no limit: a text that needs more ends its last line in "…", and from its next
    // layout on the tooltip holds it whole.
    void setMaximumLineCount(int count);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lays the text out in lines of the width; returns the height of them all.
    qreal layOut(QTextLayout& layout, const QString& text, qreal width) const;
    // The text as it fits the lines allowed at the width.
    QString shownText(qreal width) const;

    int m_maxLines = 0;
};

} // namespace quorvel
