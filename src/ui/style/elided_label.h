#pragma once

#include <QLabel>
#include <QString>

namespace quorvel {

// A one-line label for text a user chose, such as a profile's name: narrower than its text, it shows "…" (at its end
// unless told otherwise) rather than cutting a word, and its tooltip then shows the whole text. It asks for its text's
// width but takes less.
class ElidedLabel final : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);

    void setFullText(const QString& text);
    QString fullText() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    Qt::TextElideMode m_mode;
    QString m_text;
};

} // namespace quorvel
