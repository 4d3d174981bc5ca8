#include "setup/text/line_ends.h"

#include <QList>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// What the editor widget holds for a text: its lines joined by U+2029.
QString paragraphs(QString text) {
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    return text.replace(u'\n', QChar::ParagraphSeparator);
}

TEST(LineEnds, UntouchedTextComesBackByteForByte) {
    const QList<QString> texts{
        u""_s,
        u"one line"_s,
        u"a\r\nb\r\n"_s,
        u"a\rb\r"_s,
        u"mixed\r\nends\nand\rlone\r\n\r\n"_s,
        u"\u00a0kept\u2028soft break\n"_s,
        u"\n\n\n"_s,
    };
    for (const QString& text : texts)
        EXPECT_EQ(withLineEndsOf(paragraphs(text), text), text) << text.toStdString();
}

TEST(LineEnds, EditsKeepTheEndsAroundThem) {
    struct Case {
        QString original;
        QString edited; // as the widget holds it, "|" for U+2029
        QString expected;
    };
    const QList<Case> cases{
        // One character typed in the middle of a CR LF file.
        {u"{\r\n  \"a\": 1\r\n}\r\n"_s, u"{|  \"a\": 12|}|"_s, u"{\r\n  \"a\": 12\r\n}\r\n"_s},
        // A line added takes the end the file uses most.
        {u"a\r\nb\r\nc\nd"_s, u"a|new|b|c|d"_s, u"a\r\nnew\r\nb\r\nc\nd"_s},
        // A line split in two: the first half gets a new end, the second keeps the old one.
        {u"x\r\nabcdef\ny"_s, u"x|abc|def|y"_s, u"x\r\nabc\r\ndef\ny"_s},
        // Lines removed.
        {u"a\r\nb\r\nc\r\n"_s, u"a|c|"_s, u"a\r\nc\r\n"_s},
        {u"a\r\nb"_s, u""_s, u""_s},
        // Lines added before and after all of the original.
        {u"a"_s, u"x|a"_s, u"x\na"_s},
        {u"a\rb"_s, u"a|b|c"_s, u"a\rb\rc"_s},
        // A new file's line ends are LF.
        {u""_s, u"first|second"_s, u"first\nsecond"_s},
    };
    for (const Case& c : cases) {
        QString edited = c.edited;
        edited.replace(u'|', QChar::ParagraphSeparator);
        EXPECT_EQ(withLineEndsOf(edited, c.original), c.expected) << c.original.toStdString();
    }
}

} // namespace
