#pragma once

#include <QString>

#include <optional>

// An agent file as Claude Code reads it: its front matter, after any byte-order mark, is read as YAML by the 1.2 core
// schema, and an agent whose block YAML cannot read, whose name is not a string or is not one Claude Code allows, or
// whose description is not a string or is empty, is not loaded.
namespace quorvel {

// The value to write after "name: " for a name made from any text: its slug, in double quotes when any YAML reader,
// 1.1 or 1.2, would read the bare slug as anything but a string (2025, true, no, 1e3, a date).
QString agentNameValue(const QString& text);

// Why Claude Code would not load the agent file with this text: no front matter block, a block YAML cannot read, no
// name, a name that the core schema does not read as a string, that is empty or too long, that holds a colon or
// begins with "-", or a description that is not text or is empty. None when it would load.
std::optional<QString> agentLoadProblem(const QString& text);

} // namespace quorvel
