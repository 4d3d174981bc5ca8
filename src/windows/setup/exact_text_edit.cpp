#include "windows/setup/exact_text_edit.h"

#include "setup/text/line_ends.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

namespace quorvel {

ExactTextEdit::ExactTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    // A little room between the frame and the text.
    document()->setDocumentMargin(8);
}

QString ExactTextEdit::text() const {
    return withLineEndsOf(document()->toRawText(), m_shown);
}

void ExactTextEdit::showText(const QString& text) {
    const bool same = text == this->text();
    m_shown = text;
    if (!same)
        setPlainText(text);
}

void ExactTextEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::InsertLineSeparator) && !isReadOnly()) {
        textCursor().insertBlock();
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace quorvel
