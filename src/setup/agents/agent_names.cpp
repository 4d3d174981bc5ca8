#include "setup/agents/agent_names.h"

#include "setup/agents/file_names.h"
#include "setup/agents/front_matter.h"
#include "setup/agents/yaml_top_level.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorvel {
namespace {

// Claude Code loads no agent whose name is longer, counted in UTF-16 units.
constexpr qsizetype maximumNameLength = 256;

// Claude Code loads no agent whose front matter, from the line after the opening --- up to the closing one, is
// longer, counted in UTF-16 units. It also bounds what the YAML reading below has to do.
constexpr qsizetype maximumFrontMatterLength = 128 * 1024;

// Plain scalars that a YAML 1.1 or 1.2 reader resolves to null, a boolean, a number or a date rather than a string.
// A name we write is quoted when any reader may take it for one of them, so that every reader gets the text.
bool someReaderTakesAsOtherThanString(const QString& value) {
    static const QRegularExpression special(
        QStringLiteral("^(?:~|null|true|false|yes|no|on|off|y|n"
                       "|[-+]?(?:\\.[0-9]+|[0-9][0-9_]*(?:\\.[0-9_]*)?)(?:e[-+]?[0-9]+)?"
                       "|[-+]?\\.inf|\\.nan|0x[0-9a-f_]+|0o[0-7_]+|0b[01_]+"
                       "|[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}.*)$"),
        QRegularExpression::CaseInsensitiveOption);
    return value.isEmpty() || special.match(value).hasMatch();
}

// Claude Code takes the front matter from a text that begins with ---, then blanks up to a line end: where the
// block starts, after that line end. None when the text doesn't begin so.
std::optional<qsizetype> frontMatterStart(QStringView body) {
    if (!body.startsWith(u"---"))
        return std::nullopt;
    qsizetype blanks = 3;
    while (blanks < body.size() && body[blanks].isSpace())
        ++blanks;
    const qsizetype lineEnd = body.first(blanks).lastIndexOf(u'\n');
    return lineEnd < 0 ? std::nullopt : std::optional(lineEnd + 1);
}

bool isKeyCharacter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'-';
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// The line with a top-level value that begins with a comma put in quotes; the line unchanged when it has none. The
// value runs up to a comment (blanks, then "#") or else up to a CR at the line's end, which stay as they were. One
// pass over the line, however many blanks it holds.
QString withLeadingCommaQuoted(const QString& line) {
    qsizetype colon = 0;
    while (colon < line.size() && isKeyCharacter(line[colon]))
        ++colon;
    if (colon == 0 || colon == line.size() || line[colon] != u':')
        return line;
    qsizetype start = colon + 1;
    while (start < line.size() && isBlank(line[start]))
        ++start;
    if (start == colon + 1 || start == line.size() || line[start] != u',')
        return line;
    qsizetype end = line.endsWith(u'\r') ? line.size() - 1 : line.size();
    qsizetype blanks = start + 1; // where the run of blanks just before the current character begins
    for (qsizetype i = start + 1; i < line.size(); ++i) {
        if (!isBlank(line[i - 1]))
            blanks = i;
        if (line[i] == u'#' && blanks < i) {
            end = blanks;
            break;
        }
    }
    QString value = line.sliced(start, end - start);
    return line.first(start) + u'\'' + value.replace(u'\'', QStringLiteral("''")) + u'\'' + line.sliced(end);
}

// The YAML reader's time grows with the square of a run of blanks after a quoted value or a closing bracket. After
// a line's indentation, blanks separate or belong to a value, so a run is cut to one blank more than the longest
// name Claude Code allows: a name that holds it is too long either way, and no other judgement counts blanks.
QString withLongBlankRunsCut(QStringView block) {
    constexpr qsizetype longestRun = maximumNameLength + 1;
    QString result;
    result.reserve(block.size());
    bool indentation = true;
    qsizetype run = 0;
    for (const QChar c : block) {
        if (c == u'\n') {
            indentation = true;
            run = 0;
        } else if (!isBlank(c)) {
            indentation = false;
            run = 0;
        } else if (!indentation && ++run > longestRun) {
            continue;
        }
        result.append(c);
    }
    return result;
}

// Claude Code's YAML reader takes a top-level value that begins with a comma for plain text, where YAML 1.2 allows no
// comma: such a value is put in quotes, with any comment after it kept, before the block is read.
QString withLeadingCommasQuoted(QStringView block) {
    QStringList lines = block.toString().split(u'\n');
    for (QString& line : lines)
        line = withLeadingCommaQuoted(line);
    return lines.join(u'\n');
}

// When its YAML reader gives up, Claude Code reads the block once more with the value of each top-level key line (a
// key, a colon and at least one blank) put in quotes wherever it holds a character that YAML gives a meaning to, and
// a block that is still unreadable is not loaded.
QString withTroublesomeValuesQuoted(QStringView block) {
    static const QRegularExpression keyLine(QStringLiteral("^([A-Za-z_-]+):[ \\t]+(.*)$"));
    static const QRegularExpression troublesome(QStringLiteral("[{}\\[\\]|>*&!%#@`]|: "));
    QStringList lines = block.toString().split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QRegularExpressionMatch match = keyLine.match(line);
        if (match.hasMatch() && match.captured(2).contains(troublesome))
            line = match.captured(1) + QStringLiteral(": '") + match.captured(2).replace(u'\'', QStringLiteral("''")) +
                   u'\'';
    }
    return lines.join(u'\n');
}

std::optional<QString> nameProblem(const YamlTopLevel& reading) {
    const auto found = reading.strings.constFind(QStringLiteral("name"));
    if (found == reading.strings.cend())
        return QStringLiteral("It has no name: line.");
    if (!*found)
        return QStringLiteral("YAML reads its name as something other than text. Put the name in quotes or change it.");
    const QString& name = **found;
    if (name.isEmpty())
        return QStringLiteral("Its name is empty.");
    if (name.size() > maximumNameLength)
        return QStringLiteral("Its name is longer than the %1 characters Claude Code allows.").arg(maximumNameLength);
    if (name.contains(u':'))
        return QStringLiteral("Its name contains “:”, which Claude Code doesn't allow in names.");
    if (name.startsWith(u'-'))
        return QStringLiteral("Its name begins with “-”, which Claude Code doesn't allow in names.");
    return std::nullopt;
}

std::optional<QString> descriptionProblem(const YamlTopLevel& reading) {
    const auto found = reading.strings.constFind(QStringLiteral("description"));
    if (found != reading.strings.cend() && !*found)
        return QStringLiteral("YAML reads its description as something other than text. Put it in quotes.");
    if (found == reading.strings.cend() || (*found)->isEmpty())
        return QStringLiteral("It has no description, which Claude Code needs to know when to call it.");
    return std::nullopt;
}

} // namespace

QString agentNameValue(const QString& text) {
    const QString name = slug(text);
    return someReaderTakesAsOtherThanString(name) ? u'"' + name + u'"' : name;
}

std::optional<QString> agentLoadProblem(const QString& text) {
    const QStringView body = withoutByteOrderMark(text);
    const std::optional<qsizetype> start = frontMatterStart(body);
    if (!start)
        return QStringLiteral("It has no --- front matter block.");
    // The block runs to the next --- wherever it stands, even inside a line.
    const qsizetype closing = body.indexOf(u"---", *start);
    if (closing < 0)
        return QStringLiteral("Its front matter isn't closed with a second --- line.");
    const QStringList keys{QStringLiteral("name"), QStringLiteral("description")};
    if (closing - *start > maximumFrontMatterLength)
        return QStringLiteral("Its front matter is longer than the %1 characters Claude Code reads.")
            .arg(maximumFrontMatterLength);
    const QString block = withLongBlankRunsCut(body.sliced(*start, closing - *start));
    const QString fanningAliases =
        QStringLiteral("Its front matter's aliases repeat more values than Claude Code reads, or lie inside what they "
                       "name.");
    YamlTopLevel reading = readYamlTopLevel(withLeadingCommasQuoted(block).toUtf8(), keys);
    if (reading.aliasesFanOut)
        return fanningAliases;
    if (reading.error) {
        const YamlTopLevel quoted =
            readYamlTopLevel(withLeadingCommasQuoted(withTroublesomeValuesQuoted(block)).toUtf8(), keys);
        if (quoted.aliasesFanOut)
            return fanningAliases;
        if (quoted.error) {
            const qsizetype linesBefore = body.first(*start).count(u'\n');
            return reading.errorLine ? QStringLiteral("YAML can't read its front matter: %1 (line %2).")
                                           .arg(*reading.error)
                                           .arg(linesBefore + *reading.errorLine)
                                     : QStringLiteral("YAML can't read its front matter: %1.").arg(*reading.error);
        }
        reading = quoted;
    }
    if (!reading.isMapping)
        return QStringLiteral("Its front matter isn't a list of keys with values.");
    if (const std::optional<QString> problem = nameProblem(reading))
        return problem;
    return descriptionProblem(reading);
}

} // namespace quorvel
