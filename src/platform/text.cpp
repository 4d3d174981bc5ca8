/*
 * Tests and cuts text by character, with utf8Prefix built on graphemes so that a cut never splits
 * a cluster.
 */
#include "platform/text.h"

#include <QTextBoundaryFinder>

namespace quorvel::text {

bool isBlank(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QStringList graphemes(const QString& text) {
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder starts at 0, so the first boundary it reports ends the first cluster; empty text
    // gives an empty list.
    while (finder.toNextBoundary() != -1) {
        result.append(text.mid(start, finder.position() - start));
        start = finder.position();
    }
    return result;
}

QString utf8Prefix(const QString& text, qsizetype maxBytes) {
    if (text.toUtf8().size() <= maxBytes)
        return text;
    QString prefix;
    qsizetype bytes = 0;
    for (const QString& grapheme : graphemes(text)) {
        bytes += grapheme.toUtf8().size();
        // Stopping at the first cluster that does not fit keeps the result a true prefix: with 1 +
        // 2 bytes for "aé", a limit of 2 gives "a".
        if (bytes > maxBytes)
            break;
        prefix += grapheme;
    }
    return prefix;
}

} // namespace quorvel::text
