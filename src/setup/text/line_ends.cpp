#include "setup/text/line_ends.h"

#include <QList>
#include <QMap>

#include <algorithm>

namespace quorvel {
namespace {

struct Line {
    QString content;
    QString end; // empty for the last line
};

// The lines as the editor widget splits them: at CR LF, LF, a lone CR and U+2029.
QList<Line> splitLines(const QString& text) {
    QList<Line> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        QString end;
        if (c == u'\r')
            end = i + 1 < text.size() && text[i + 1] == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
        else if (c == u'\n' || c == QChar::ParagraphSeparator)
            end = QString(c);
        else
            continue;
        lines.append(Line{text.mid(start, i - start), end});
        i += end.size() - 1;
        start = i + 1;
    }
    lines.append(Line{text.mid(start), QString()});
    return lines;
}

// The line end used most, the first one seen among equals; LF when there is none.
QString commonEnd(const QList<Line>& lines) {
    QMap<QString, int> counts;
    QString best = QStringLiteral("\n");
    int bestCount = 0;
    for (const Line& line : lines) {
        if (line.end.isEmpty())
            continue;
        const int count = ++counts[line.end];
        if (count > bestCount) {
            best = line.end;
            bestCount = count;
        }
    }
    return best;
}

} // namespace

QString withLineEndsOf(const QString& paragraphs, const QString& original) {
    const QList<Line> before = splitLines(original);
    const QStringList after = paragraphs.split(QChar::ParagraphSeparator);
    const qsizetype n = before.size() - 1; // line ends in the original
    const qsizetype m = after.size() - 1;  // line ends in the editor
    const qsizetype shorter = std::min(n, m) + 1;

    // The lines both begin and end with are the ones the user left alone.
    qsizetype prefix = 0;
    while (prefix < shorter && after[prefix] == before[prefix].content)
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && after[m - suffix] == before[n - suffix].content)
        ++suffix;

    const QString added = commonEnd(before);
    QString result;
    result.reserve(paragraphs.size() + m);
    for (qsizetype i = 0; i <= m; ++i) {
        result += after[i];
        if (i == m)
            break;
        // A line end after an untouched line, or before one, is the one the original had there.
        if (i < prefix && i < n)
            result += before[i].end;
        else if (i >= m - suffix && i - m + n >= 0)
            result += before[i - m + n].end;
        else if (i < n - suffix)
            result += before[i].end;
        else
            result += added;
    }
    return result;
}

} // namespace quorvel
