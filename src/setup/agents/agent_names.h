#pragma once

#include <QString>

#include <optional>

// An agent file as Claude Code reads it: its front matter is YAML by the 1.2 core schema, after any byte-order mark,
// and an agent whose block YAML cannot read, whose name is not a string or is not one Claude Code allows, or that has
// no description, is not loaded.
namespace quorvel {

// The value to write after "name: " for a name made from any text: its slug, in double quotes when any YAML reader,
// 1.1 or 1.2, would read the bare slug as anything but a string (2025, true, no, 1e3, a date).
QString agentNameValue(const QString& text);

// Why Claude Code would not load the agent file with this text: no front matter, a key indented with a tab, no name,
// a name that the core schema does not read as a string or that holds a colon or begins with "-", or no description.
// None when it would load.
std::optional<QString> agentLoadProblem(const QString& text);

} // namespace quorvel
