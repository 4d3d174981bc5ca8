#pragma once

#include <QString>

#include <optional>

// The "name:" line of an agent file as Claude Code reads it: the front matter is YAML, and an agent whose name is
// not a string, or holds a colon, is not loaded.
namespace quorvel {

// The value to write after "name: " for a name made from any text: its slug, in double quotes when YAML would read
// the bare slug as anything but a string (2025, true, 1e3, a date).
QString agentNameValue(const QString& text);

// Why Claude Code would not load the agent file with this text: no front matter, no name, or a name that YAML does not
// read as a string without a colon. None when the name is fine.
std::optional<QString> agentLoadProblem(const QString& text);

} // namespace quorvel
