/*
 * Keeps a document's exact text and tells cheaply whether it differs from the text last shown.
 * showText() sets the reference, noteChange() narrows the untouched head and tail with each edit,
 * and unchanged() compares only what lies between them.
 */
#include "windows/setup/exact_text_edit.h"

#include "setup/text/line_ends.h"

#include <QKeyEvent>
#include <QStringView>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace quorvel {

ExactTextEdit::ExactTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    // A little room between the frame and the text.
    document()->setDocumentMargin(8);
    connect(document(), &QTextDocument::contentsChange, this, &ExactTextEdit::noteChange);
}

QString ExactTextEdit::text() const {
    return withLineEndsOf(document()->toRawText(), m_shown);
}

void ExactTextEdit::showText(const QString& text) {
    // Compared before m_shown changes, because text() takes its line ends from m_shown.
    const bool same = text == this->text();
    m_shown = text;
    if (!same)
        setPlainText(text);
    m_shownRaw = document()->toRawText();
    // Reset last, since setPlainText() itself runs noteChange().
    m_head = untouched;
    m_tail = untouched;
}

bool ExactTextEdit::unchanged() const {
    // characterCount() includes the final paragraph separator, which the raw text lacks.
    const qsizetype length = document()->characterCount() - 1;
    if (length != m_shownRaw.size())
        return false;
    const qsizetype start = std::min(m_head, length);
    const qsizetype end = length - std::min(m_tail, length);
    if (start >= end)
        return true;
    QTextCursor span(document());
    span.setPosition(int(start));
    span.setPosition(int(end), QTextCursor::KeepAnchor);
    return span.selectedText() == QStringView(m_shownRaw).mid(start, end - start);
}

void ExactTextEdit::noteChange(int position, int, int added) {
    const qsizetype length = document()->characterCount() - 1;
    // Replacing the "c" of "abcdef" gives head 2 and tail 6 - (2 + 1) = 3, so only index 2 is
    // compared.
    m_head = std::min<qsizetype>(m_head, position);
    m_tail = std::min<qsizetype>(m_tail, std::max<qsizetype>(0, length - (position + added)));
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
