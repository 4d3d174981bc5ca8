#include "setup/agents/agent_names.h"

#include "platform/text.h"
#include "setup/agents/file_names.h"
#include "setup/agents/front_matter.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace quorvel {
namespace {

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

// Plain scalars that YAML 1.2's core schema, which Claude Code reads its front matter by, resolves to null. Only
// these spellings count: "NuLL" is text.
bool coreSchemaTakesAsNull(const QString& value) {
    static const QRegularExpression null(QStringLiteral("^(?:|~|null|Null|NULL)$"));
    return null.match(value).hasMatch();
}

// The same for null, a boolean or a number. Everything else is text there, "yes", "off", "1_000" and dates among it.
bool coreSchemaTakesAsOtherThanString(const QString& value) {
    static const QRegularExpression special(
        QStringLiteral("^(?:true|True|TRUE|false|False|FALSE"
                       "|[-+]?[0-9]+|0o[0-7]+|0x[0-9a-fA-F]+"
                       "|[-+]?(?:\\.[0-9]+|[0-9]+(?:\\.[0-9]*)?)(?:[eE][-+]?[0-9]+)?"
                       "|[-+]?\\.(?:inf|Inf|INF)|\\.(?:nan|NaN|NAN))$"));
    return coreSchemaTakesAsNull(value) || special.match(value).hasMatch();
}

bool isKeyLine(const QString& line) {
    return line.indexOf(u':') >= 0 && !line.startsWith(u' ') && !line.startsWith(u'\t');
}

// The lines of the block, after its opening line and before its closing one (or the end of the text).
QStringList blockLines(QStringView body) {
    QStringList lines = body.toString().split(u'\n');
    lines.removeFirst();
    const auto closing = std::find_if(lines.cbegin(), lines.cend(),
                                      [](const QString& line) { return line.startsWith(QStringLiteral("---")); });
    lines.erase(closing, lines.cend());
    return lines;
}

// The value without the comment YAML ends it with: a number sign after a blank, outside quotes.
QString withoutComment(const QString& value) {
    qsizetype from = 0;
    if (value.startsWith(u'"') || value.startsWith(u'\'')) {
        const qsizetype closing = value.indexOf(value.front(), 1);
        if (closing < 0)
            return value;
        from = closing + 1;
    }
    static const QRegularExpression comment(QStringLiteral("[ \t]#"));
    const qsizetype at = value.indexOf(comment, from);
    return at < 0 ? value : text::trimBlanks(value.left(at));
}

// The value of the block's last line for the key, as YAML finds it on that line; none without such a line.
std::optional<QString> rawValue(const QStringList& block, const QString& key) {
    std::optional<QString> value;
    for (const QString& line : block) {
        const qsizetype colon = line.indexOf(u':');
        if (isKeyLine(line) && text::trimBlanks(line.left(colon)) == key)
            value = withoutComment(text::trimBlanks(line.mid(colon + 1).remove(u'\r')));
    }
    return value;
}

// YAML allows no tab in indentation, so a key indented with one makes the whole block unreadable. A key is text
// before a colon that ends the line or is followed by a blank, as YAML reads a mapping key.
bool hasTabIndentedKey(const QStringList& block) {
    static const QRegularExpression key(QStringLiteral("^[ \\t]*\\t[ \\t]*[^ \\t#:][^:]*:(?:[ \\t]|\\r?$)"));
    return std::any_of(block.cbegin(), block.cend(), [](const QString& line) { return key.match(line).hasMatch(); });
}

bool isQuoted(const QString& value) {
    return value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front();
}

std::optional<QString> nameProblem(const QStringList& block, const QString& parsedName) {
    const std::optional<QString> raw = rawValue(block, QStringLiteral("name"));
    if (!raw || parsedName.isEmpty())
        return QStringLiteral("It has no name: line.");
    // A name written on the lines under its key is read from there.
    const QString value = raw->isEmpty() ? parsedName : *raw;
    if (value.startsWith(u'#'))
        return QStringLiteral("Its name begins with #, which YAML reads as a comment, so the agent has no name.");
    const bool quoted = isQuoted(value);
    const QString name = quoted ? value.mid(1, value.size() - 2) : value;
    if (name.contains(u':'))
        return QStringLiteral("Its name contains “:”, which Claude Code doesn't allow in names.");
    if (name.startsWith(u'-'))
        return QStringLiteral("Its name begins with “-”, which Claude Code doesn't allow in names.");
    static const QString indicators = QStringLiteral("[]{}&*!%@`\"'");
    if (!quoted && (indicators.contains(value.front()) || coreSchemaTakesAsOtherThanString(value)))
        return QStringLiteral("YAML reads its name %1 as something other than text. Put the name in quotes or "
                              "change it.")
            .arg(value);
    return std::nullopt;
}

} // namespace

QString agentNameValue(const QString& text) {
    const QString name = slug(text);
    return someReaderTakesAsOtherThanString(name) ? u'"' + name + u'"' : name;
}

std::optional<QString> agentLoadProblem(const QString& text) {
    const QStringView body = withoutByteOrderMark(text);
    if (!body.startsWith(QStringLiteral("---")))
        return QStringLiteral("It has no --- front matter block.");
    const QStringList block = blockLines(body);
    if (hasTabIndentedKey(block))
        return QStringLiteral("A key of its front matter is indented with a tab, which YAML doesn't allow.");
    const FrontMatter fields = parseFrontMatter(text);
    if (const std::optional<QString> problem = nameProblem(block, fields.value(QStringLiteral("name"))))
        return problem;
    const std::optional<QString> description = rawValue(block, QStringLiteral("description"));
    if (fields.value(QStringLiteral("description")).isEmpty() ||
        (description && !isQuoted(*description) && coreSchemaTakesAsNull(*description)))
        return QStringLiteral("It has no description, which Claude Code needs to know when to call it.");
    return std::nullopt;
}

} // namespace quorvel
