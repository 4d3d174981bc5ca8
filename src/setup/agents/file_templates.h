#pragma once

#include "setup/agents/setup_kind.h"

#include <QString>

namespace quorvel {

// The text of a new file: for an agent, a front matter named after the file's stem (unique in its folder, so Claude
// Code loads every agent; written as agentNameValue gives it) and a body that names the agent as typed; for a command,
// a fixed text in which neither plays a part. Lines end in LF, the last one without.
QString newFileTemplate(const QString& name, const QString& fileStem, SetupKind kind);

} // namespace quorvel
