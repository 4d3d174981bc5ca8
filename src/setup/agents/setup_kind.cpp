/*
 * Ties each kind to its words: the folder name, which also serves to look the kind up and to build
 * its path, and the singular noun for messages.
 */
#include "setup/agents/setup_kind.h"

#include "platform/enum_names.h"
#include "platform/file_ops.h"

namespace quorvel {

// setupKindNamed searches this list, so a kind absent here would not be found.
QList<SetupKind> allSetupKinds() {
    return {SetupKind::agents, SetupKind::commands};
}

QString rawValue(SetupKind kind) {
    return kind == SetupKind::agents ? QStringLiteral("agents") : QStringLiteral("commands");
}

std::optional<SetupKind> setupKindNamed(const QString& raw) {
    return caseNamed(
        allSetupKinds(), [](SetupKind kind) { return rawValue(kind); }, raw);
}

QString noun(SetupKind kind) {
    return kind == SetupKind::agents ? QStringLiteral("agent") : QStringLiteral("command");
}

QString kindFolder(const QString& codeDir, SetupKind kind) {
    return files::joinPath(codeDir, rawValue(kind));
}

} // namespace quorvel
