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

// Claude Code's YAML reader takes a top-level value that begins with a comma for plain text, where YAML 1.2 allows no
// comma: such a value is put in quotes, with any comment after it kept, before the block is read.
QString withLeadingCommasQuoted(QStringView block) {
    static const QRegularExpression commaValue(QStringLiteral("^([A-Za-z_-]+:[ \\t]+)(,.*?)((?:[ \\t]+#.*)?\\r?)$"));
    QStringList lines = block.toString().split(u'\n');
    for (QString& line : lines)
        if (const QRegularExpressionMatch match = commaValue.match(line); match.hasMatch())
            line = match.captured(1) + u'\'' + match.captured(2).replace(u'\'', QStringLiteral("''")) + u'\'' +
                   match.captured(3);
    return lines.join(u'\n');
}

// When its YAML reader gives up, Claude Code reads the block once more with the value of each top-level key line
// put in quotes wherever it holds a character that YAML gives a meaning to, and a block that is still unreadable is
// not loaded.
QString withTroublesomeValuesQuoted(QStringView block) {
    static const QRegularExpression keyLine(QStringLiteral("^([A-Za-z_-]+):[ \\t]*(.*)$"));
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
    const QStringView block = body.sliced(*start, closing - *start);
    const QStringList keys{QStringLiteral("name"), QStringLiteral("description")};
    YamlTopLevel reading = readYamlTopLevel(withLeadingCommasQuoted(block).toUtf8(), keys);
    if (reading.error) {
        const YamlTopLevel quoted =
            readYamlTopLevel(withLeadingCommasQuoted(withTroublesomeValuesQuoted(block)).toUtf8(), keys);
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
