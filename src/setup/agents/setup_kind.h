#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// Which of the two folders of Markdown files in a Claude Code folder is meant.
enum class SetupKind { agents, commands };

QList<SetupKind> allSetupKinds();

// The folder name, which also identifies the kind.
QString rawValue(SetupKind kind);
std::optional<SetupKind> setupKindNamed(const QString& raw);

// "agent" or "command", as messages name one file of the kind.
QString noun(SetupKind kind);

// The kind's folder directly inside a Claude Code folder, taken as stored.
QString kindFolder(const QString& codeDir, SetupKind kind);

} // namespace quorvel
