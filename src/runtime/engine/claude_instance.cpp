#include "runtime/engine/claude_instance.h"

#include "platform/running_application.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/claude/claude_locator.h"

namespace quorvel {

bool isClaudeInstance(const RunningApplication& app) {
    if (!app.bundleIdentifier)
        return false;
    return *app.bundleIdentifier == QLatin1StringView(claudeBundleIdentifier) ||
           app.bundleIdentifier->startsWith(QLatin1StringView(RuntimeManager::copyBundleIdentifierPrefix));
}

} // namespace quorvel
