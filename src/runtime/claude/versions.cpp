/*
 * Ranks version texts by number instead of by character, so "1.10" comes out above "1.9".
 * compareVersions turns both texts into lists through versionComponents and lets the first
 * differing position decide.
 */
#include "runtime/claude/versions.h"

#include <algorithm>

namespace quorvel {

QList<qint64> versionComponents(const QString& version) {
    QList<qint64> components;
    QString piece;
    const auto flush = [&] {
        if (piece.isEmpty())
            return;
        bool ok = false;
        qint64 value = 0;
        // Digits of other scripts are numeric (so they do not split) but are no decimal number here.
        const bool ascii = std::all_of(piece.begin(), piece.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (ascii)
            value = piece.toLongLong(&ok);
        // The 0 holds the place of an unreadable piece, so the components after it keep their
        // positions.
        components.append(ok ? value : 0);
        piece.clear();
    };
    for (qsizetype index = 0; index < version.size(); ++index) {
        const char32_t code = version.at(index).isHighSurrogate() && index + 1 < version.size()
                                  ? QChar::surrogateToUcs4(version.at(index), version.at(index + 1))
                                  : char32_t(version.at(index).unicode());
        const qsizetype width = code > 0xFFFF ? 2 : 1;
        if (QChar::isNumber(code))
            piece.append(version.mid(index, width));
        else
            flush();
        // The loop adds the other 1, which steps over both halves of a surrogate pair.
        index += width - 1;
    }
    // No separator follows the last number; without this call "1.2" would give only 1.
    flush();
    return components;
}

int compareVersions(const QString& a, const QString& b) {
    const QList<qint64> left = versionComponents(a);
    const QList<qint64> right = versionComponents(b);
    // Running to the longer length makes "1.2" equal "1.2.0" but lower than "1.2.1".
    const qsizetype length = std::max(left.size(), right.size());
    for (qsizetype index = 0; index < length; ++index) {
        const qint64 x = left.value(index, 0);
        const qint64 y = right.value(index, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace quorvel
