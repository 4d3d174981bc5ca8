#pragma once

#include "setup/agents/setup_kind.h"

#include <QString>

namespace quorvel {

// The text of a new file: for an agent, a front matter with the name's slug and a body that names the agent as
// typed; for a command, a fixed text in which the name plays no part. Lines end in LF, the last one without.
QString newFileTemplate(const QString& name, SetupKind kind);

} // namespace quorvel
