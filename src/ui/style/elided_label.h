#pragma once

#include "platform/one_line.h"

#include <QLabel>
#include <QString>

namespace quorvel {

// One line of text a user chose, such as a profile's name: line breaks in the text show as spaces; given less room
// than its text needs, it shows as much as fits with "…" in place of the rest, and its tooltip then holds the whole
// text. It asks for its text's width but takes less, and shortens its text again whenever its width or font changes.
class ElidedLabel final : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int textWidth(const QString& text) const;
    int horizontalPadding() const;
    void elide();

    Qt::TextElideMode m_mode;
    QString m_text;
    QString m_line;
};

} // namespace quorvel
