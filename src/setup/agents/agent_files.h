#pragma once

#include "setup/agents/setup_kind.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// One Markdown file of a kind folder, as the list shows it.
struct AgentFile {
    QString url;         // the file's path, which identifies it
    QString name;        // the front matter's "name" when the key is there (even empty), else the file's stem
    QString description; // empty when absent
    QString model;       // empty when absent
    QString tools;       // one string as written, such as "Read, Grep, Glob"
    QDateTime modified;  // the content's modification date; distantPast() when it cannot be read
    // For an agent, why Claude Code would not load it (agentLoadProblem); none when it would, and for commands.
    std::optional<QString> loadProblem;

    friend bool operator==(const AgentFile&, const AgentFile&) = default;
};

// The date of a file whose date cannot be read: earlier than any real one.
QDateTime distantPast();

// Every ".md" file (any letter case) of the kind folder and its sub-folders, hidden entries and their contents left
// out, sorted by name ignoring letter case in the user's locale; names that compare equal keep the order the folder
// gave. A missing or unreadable folder lists as empty; an unreadable file is still listed, named after its file.
QList<AgentFile> listFiles(const QString& codeDir, SetupKind kind);

} // namespace quorvel
