#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <optional>

namespace quorvel {

// The login shell may read startup files that hang; past this limit it counts as not answering.
inline constexpr std::chrono::milliseconds loginShellTimeLimit{5000};

// Asks the user's login shell (the user database's, interactive, so that it reads the startup files the user's
// terminals read) to run the command, with no input and in the given environment, and gives what the command printed,
// without the line end after it. Startup and logout files may print before and after it (a `clear` among them), so
// the command's output is taken from between two markers no file can know. None when the shell cannot be started,
// prints no marked answer that is UTF-8 or does not end within the limit; whatever its startup files started then
// ends with it.
std::optional<QString> loginShellAnswer(const QString& command, std::chrono::milliseconds timeLimit,
                                        const QProcessEnvironment& environment);

// The command's output between the two markers in what a shell printed, without one line end after the first marker
// and one before the second; none when they are not there in that order, the second on a line of its own.
std::optional<QByteArray> markedAnswer(const QByteArray& output, const QByteArray& begin, const QByteArray& end);

} // namespace quorvel
