/*
 * Judges a process in two independent steps: its bundle identifier says whether it is Claude or a
 * copy, its program's file name whether it is the main one. Doubt falls opposite ways: no
 * identifier means no, an unknown program or unreadable bundle means yes.
 */
#include "runtime/engine/claude_instance.h"

#include "platform/app_bundle.h"
#include "platform/running_application.h"
#include "runtime/app_copy/app_copy_upkeep.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/claude/claude_locator.h"

#include <QFileInfo>

namespace quorvel {

bool isClaudeInstance(const RunningApplication& app) {
    if (!app.bundleIdentifier)
        return false;
    return *app.bundleIdentifier == QLatin1StringView(claudeBundleIdentifier) ||
           app.bundleIdentifier->startsWith(QLatin1StringView(RuntimeManager::copyBundleIdentifierPrefix));
}

bool runsMainProgram(const RunningApplication& app) {
    if (!app.executableURL || app.executableURL->isEmpty() || !app.bundleURL)
        return true;
    const std::optional<QString> main = bundle::executablePath(*app.bundleURL);
    if (!main)
        return true;
    // The program lies in the bundle's "Contents/MacOS" as the main one does, whichever form of its path each has.
    const QString program = QFileInfo(*app.executableURL).fileName();
    const QString mainName = QFileInfo(*main).fileName();
    if (program == mainName)
        return true;
    // Only a bundle that starts through the launch script can run under a second name; elsewhere a
    // differing name already marks a helper.
    if (mainName != QLatin1StringView(RuntimeManager::launchScriptName))
        return false;
    const std::optional<QString> launched = RuntimeManager::launchedProgram(*main);
    return !launched || program == *launched;
}

} // namespace quorvel
