#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <optional>

namespace quorvel {

// The login shell may read startup files that hang; past this limit it counts as not answering.
inline constexpr std::chrono::milliseconds loginShellTimeLimit{5000};

// Asks the user's login shell (zsh, interactive, so that it reads the startup files the user's terminals read) to run
// the command, with no input and in the given environment, and gives the last line it printed (startup files may
// print lines of their own first) without spaces and tabs at its ends. None when the shell cannot be started, prints
// nothing that is UTF-8 or does not end within the limit; whatever its startup files started then ends with it.
std::optional<QString> loginShellAnswer(const QString& command, std::chrono::milliseconds timeLimit,
                                        const QProcessEnvironment& environment);

} // namespace quorvel
