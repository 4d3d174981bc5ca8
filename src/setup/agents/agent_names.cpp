#include "setup/agents/agent_names.h"

#include "platform/text.h"
#include "setup/agents/file_names.h"
#include "setup/agents/front_matter.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorvel {
namespace {

// Plain scalars that YAML 1.1 or 1.2 resolves to null, a boolean, a number or a date rather than a string. Claude
// Code's reader and others disagree on some of them (1e3, yes, 0o17), so every one a reader may take counts.
bool readsAsOtherThanString(const QString& value) {
    static const QRegularExpression special(
        QStringLiteral("^(?:~|null|true|false|yes|no|on|off|y|n"
                       "|[-+]?(?:\\.[0-9]+|[0-9][0-9_]*(?:\\.[0-9_]*)?)(?:e[-+]?[0-9]+)?"
                       "|[-+]?\\.inf|\\.nan|0x[0-9a-f_]+|0o[0-7_]+|0b[01_]+"
                       "|[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}.*)$"),
        QRegularExpression::CaseInsensitiveOption);
    return value.isEmpty() || special.match(value).hasMatch();
}

// The raw value of the block's last "name:" line, as the line-based reader finds it; none without such a line.
std::optional<QString> rawNameValue(const QString& text) {
    const QStringList lines = text.split(u'\n');
    std::optional<QString> value;
    for (qsizetype i = 1; i < lines.size() && !lines[i].startsWith(QStringLiteral("---")); ++i) {
        const QString& line = lines[i];
        const qsizetype colon = line.indexOf(u':');
        if (colon >= 0 && !line.startsWith(u' ') && !line.startsWith(u'\t') &&
            text::trimBlanks(line.left(colon)) == u"name")
            value = text::trimBlanks(line.mid(colon + 1).remove(u'\r'));
    }
    return value;
}

bool isQuoted(const QString& value) {
    return value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front();
}

} // namespace

QString agentNameValue(const QString& text) {
    const QString name = slug(text);
    return readsAsOtherThanString(name) ? u'"' + name + u'"' : name;
}

std::optional<QString> agentLoadProblem(const QString& text) {
    if (!text.startsWith(QStringLiteral("---")))
        return QStringLiteral("It has no --- front matter block.");
    const std::optional<QString> raw = rawNameValue(text);
    if (!raw || parseFrontMatter(text).value(QStringLiteral("name")).isEmpty())
        return QStringLiteral("It has no name: line.");
    const QString value = *raw;
    if (value.startsWith(u'#'))
        return QStringLiteral("Its name begins with #, which YAML reads as a comment, so the agent has no name.");
    const bool quoted = isQuoted(value);
    const QString name = quoted ? value.mid(1, value.size() - 2) : value;
    if (name.contains(u':'))
        return QStringLiteral("Its name contains “:”, which Claude Code doesn't allow in names.");
    static const QString indicators = QStringLiteral("[]{}&*!%@`\"'");
    if (!quoted &&
        (indicators.contains(value.front()) || value.startsWith(QStringLiteral("- ")) || readsAsOtherThanString(value)))
        return QStringLiteral("YAML reads its name %1 as something other than text. Put the name in quotes or "
                              "change it.")
            .arg(value);
    return std::nullopt;
}

} // namespace quorvel
