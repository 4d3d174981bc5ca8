#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <limits>

namespace quorvel {

// The text editor of the setup panes. A file is written back exactly as the user typed it: the text it gives keeps
// the line ends of the text last shown (CR LF, a lone CR), non-breaking spaces and U+2028, which the plain text of a
// text widget would turn into LF and spaces all over the file.
class ExactTextEdit final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ExactTextEdit(QWidget* parent = nullptr);

    // The text as the file should hold it. It is built from the whole document: ask for it when the whole text is
    // needed (a save, a copy), not on every keystroke.
    QString text() const;
    // Shows the text, which becomes the one whose line ends edits keep: call it with a text read from or written to
    // the file, never with the text being typed, whose lost line ends would become the reference. A text equal to the
    // one shown only becomes that reference, so the cursor and the undo history stay.
    void showText(const QString& text);
    // Whether the text is still the one last shown. Only the stretch the edits since then touched is compared, so a
    // keystroke costs the same in a large file as in a small one.
    bool unchanged() const;

protected:
    // Shift+Return starts a new line like Return does, rather than putting an invisible U+2028 into the file.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void noteChange(int position, int removed, int added);

    static constexpr qsizetype untouched = std::numeric_limits<qsizetype>::max();

    QString m_shown;
    // The document's own text right after showText, its paragraphs split at U+2029.
    QString m_shownRaw;
    // Since showText, the first m_head and the last m_tail characters of the document are as shown.
    qsizetype m_head = untouched;
    qsizetype m_tail = untouched;
};

} // namespace quorvel
