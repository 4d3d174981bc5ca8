#pragma once

#include "platform/one_line.h"

#include <QString>

// Pieces of the one-line notices the data actions post.
namespace quorvel::notice_texts {

// A name as the notices quote it: on one line, between curly double quotes.
inline QString quoted(const QString& text) {
    return QStringLiteral("“") + oneLine(text) + QStringLiteral("”");
}

// Only one long copy may run at a time; every other that is asked for meanwhile is refused with this.
inline QString anotherCopyRuns() {
    return QStringLiteral("Another copy is still running.");
}

// A process (described by EngineAccess::codeFolderUser) writes into the profile's Claude Code folder.
inline QString codeFolderInUse(const QString& profileName, const QString& user) {
    return user + QStringLiteral(" uses the Claude Code folder of ") + quoted(profileName) + u'.';
}

} // namespace quorvel::notice_texts
