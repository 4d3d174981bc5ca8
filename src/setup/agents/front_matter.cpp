/*
 * Reads, edits and checks the front matter of agent and command files, held as text in memory. The
 * functions share one view of the text: a leading byte-order mark is set aside, the block must
 * begin right there, and it is split at LF into lines. Parsing gathers a value over several lines,
 * renaming touches a single line, and the warnings combine a look at the block's markers with the
 * parsed fields.
 */
#include "setup/agents/front_matter.h"

#include "platform/text.h"

#include <algorithm>

namespace quorvel {
namespace {

const QString blockMarker = QStringLiteral("---");

bool isBlockScalarMarker(const QString& value) {
    return value == u">" || value == u"|" || value == u">-" || value == u"|-";
}

QString withoutEnclosingQuotes(const QString& value) {
    // A lone quote character is both first and last, but encloses nothing.
    if (value.size() < 2)
        return value;
    for (QChar quote : {QChar(u'"'), QChar(u'\'')})
        if (value.front() == quote && value.back() == quote)
            return value.mid(1, value.size() - 2);
    return value;
}

const QChar byteOrderMark(0xFEFF);

} // namespace

// The view points into the caller's string, which must outlive it.
QStringView withoutByteOrderMark(const QString& text) {
    return text.startsWith(byteOrderMark) ? QStringView(text).sliced(1) : QStringView(text);
}

FrontMatter parseFrontMatter(const std::optional<QString>& text) {
    FrontMatter result;
    const QStringView body = text ? withoutByteOrderMark(*text) : QStringView();
    if (!body.startsWith(blockMarker))
        return result;
    const QStringList lines = body.toString().split(u'\n');

    std::optional<QString> key;
    QStringList parts;
    // An entry is stored only once the next key or the block's end shows that its value is
    // complete. "description: >" followed by indented "one" and "two" is stored as "one two".
    const auto commit = [&] {
        if (key)
            result.insert(*key, text::trimBlanks(parts.join(u' ')));
    };

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.startsWith(blockMarker))
            break;
        const qsizetype colon = line.indexOf(u':');
        // An indented line continues the value even when it holds a colon, so "  note: x" does not
        // start a key.
        if (colon < 0 || line.startsWith(u' ') || line.startsWith(u'\t')) {
            const QString piece = text::trimBlanks(line);
            if (key && !piece.isEmpty())
                parts.append(piece);
            continue;
        }
        commit();
        key = text::trimBlanks(line.left(colon));
        QString value = text::trimBlanks(line.mid(colon + 1));
        // Tested before the quotes come off, so a quoted ">" stays a value.
        if (isBlockScalarMarker(value))
            value.clear();
        value = withoutEnclosingQuotes(value);
        parts = value.isEmpty() ? QStringList() : QStringList{value};
    }
    commit();
    return result;
}

QString withFrontMatterName(const QString& text, const QString& name) {
    const QStringView body = withoutByteOrderMark(text);
    if (!body.startsWith(blockMarker))
        return text;
    QStringList lines = body.toString().split(u'\n');
    std::optional<qsizetype> nameLine;
    // The search runs on past a match, so the last name line is the one changed, the same one
    // whose value parseFrontMatter keeps.
    for (qsizetype i = 1; i < lines.size() && !lines[i].startsWith(blockMarker); ++i) {
        const QString& line = lines[i];
        const qsizetype colon = line.indexOf(u':');
        if (colon >= 0 && !line.startsWith(u' ') && !line.startsWith(u'\t') &&
            text::trimBlanks(line.left(colon)) == u"name")
            nameLine = i;
    }
    if (!nameLine)
        return text;
    QString& line = lines[*nameLine];
    // Splitting at LF leaves the CR of a CRLF file at the line's end; it is put back after the new
    // value.
    const QString lineEnd = line.endsWith(u'\r') ? QStringLiteral("\r") : QString();
    line = line.left(line.indexOf(u':') + 1) + u' ' + name + lineEnd;
    // The size difference is the byte-order mark's one character, or zero without a mark.
    return text.left(text.size() - body.size()) + lines.join(u'\n');
}

QStringList frontMatterWarnings(const QString& text, SetupKind kind) {
    const QStringView body = withoutByteOrderMark(text);
    if (!body.startsWith(blockMarker)) {
        if (kind == SetupKind::agents)
            return {QStringLiteral("Missing the --- front matter block. Claude won't load this as an agent.")};
        return {QStringLiteral("No front matter. Fine, but a description helps in the / menu.")};
    }

    QStringList warnings;
    const QStringList lines = body.toString().split(u'\n');
    // The opening marker is passed over, or it would count as its own closing line. A split yields
    // at least one line, so the range is valid.
    const bool closed =
        std::any_of(lines.cbegin() + 1, lines.cend(), [](const QString& line) { return line.startsWith(blockMarker); });
    if (!closed)
        warnings.append(QStringLiteral("The front matter isn't closed with a second --- line."));
    if (kind == SetupKind::commands)
        return warnings;

    const FrontMatter fields = parseFrontMatter(text);
    // A missing key reads as an empty string, so it warns just as a blank value does.
    if (fields.value(QStringLiteral("name")).isEmpty())
        warnings.append(QStringLiteral("Add a name: line."));
    if (fields.value(QStringLiteral("description")).isEmpty())
        warnings.append(QStringLiteral("Add a description: line. Claude uses it to decide when to call this agent."));
    return warnings;
}

} // namespace quorvel
