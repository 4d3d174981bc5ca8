#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// A process started with a Claude Code folder as its CLAUDE_CONFIG_DIR: the profile's Claude Code (its shell command,
// its terminal) or what that started. It writes into the folder for as long as it runs.
struct CodeFolderUser {
    qint32 pid = 0;
    // The name its command line gives its program.
    QString program;
};

// The first process of this user, other than this app, whose environment names the folder (compared once "~", links
// and "."/".." are resolved) in CLAUDE_CONFIG_DIR; none when there is none.
std::optional<CodeFolderUser> findCodeFolderUser(const QString& codeDir);

// How the user knows it: "“claude” (process 4242)".
QString describe(const CodeFolderUser& user);

} // namespace quorvel
