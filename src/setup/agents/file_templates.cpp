/*
 * Builds the starter text of a new file as a list of lines joined into one string, the kind alone
 * choosing the list.
 */
#include "setup/agents/file_templates.h"

#include "setup/agents/agent_names.h"

#include <QStringList>

namespace quorvel {

QString newFileTemplate(const QString& name, const QString& fileStem, SetupKind kind) {
    if (kind == SetupKind::agents)
        return QStringList{
            // The marker has to open the text: parseFrontMatter looks for the block nowhere else.
            QStringLiteral("---"),
            QStringLiteral("name: ") + agentNameValue(fileStem),
            QStringLiteral("description: Describe when Claude should delegate to this agent."),
            QStringLiteral("tools: Read, Grep, Glob"),
            QStringLiteral("---"),
            QString(),
            QStringLiteral("You are ") + name +
                QStringLiteral(". Describe how this agent should work, what it knows and what it must never do."),
        }
            .join(u'\n');
    // No name line here: frontMatterWarnings asks a command only for a front matter block that is
    // closed.
    return QStringList{
        QStringLiteral("---"),
        QStringLiteral("description: What this command does"),
        QStringLiteral("---"),
        QString(),
        QStringLiteral("Write the prompt here. Use $ARGUMENTS where the text typed after the command should go."),
    }
        .join(u'\n');
}

} // namespace quorvel
