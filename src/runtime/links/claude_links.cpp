/*
 * Switches the default handler of Claude's links between this app and the installed Claude, and
 * hands a link to a chosen running instance by starting that app again with it. A failed switch is
 * dropped without a word, so asking for the current handler is how to learn the outcome, while
 * sending reports failure as false.
 */
#include "runtime/links/claude_links.h"

#include "platform/error.h"
#include "platform/main_bundle.h"
#include "platform/url_schemes.h"
#include "platform/workspace.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/claude/process_inspection.h"
#include "runtime/engine/data_folder.h"

namespace quorvel {
namespace {

const QString scheme = QString::fromLatin1(claudeLinkScheme);

void setHandler(const QString& bundlePath) {
    try {
        schemes::setDefaultApplication(bundlePath, scheme);
    } catch (const Error&) {
    }
}

} // namespace

bool isClaudeLinkHandler() {
    const std::optional<QString> handler = schemes::defaultApplication(scheme);
    return handler && *handler == mainBundlePath();
}

void claimClaudeLinks() {
    setHandler(mainBundlePath());
}

void restoreClaudeLinks() {
    // With no Claude found the handler stays as it is.
    if (const std::optional<QString> claude = claudeAppURL())
        setHandler(*claude);
}

bool sendGetURLEvent(Workspace& workspace, const QString& link, const RunningApplication& target,
                     const QSet<QString>& clearedVariables) {
    const std::optional<ProcessArgsAndEnv> live = processArgsAndEnv(target.processIdentifier);
    // Without the arguments the target's data folder is unknown, and a start that leaves it out
    // could reach another profile's Claude.
    if (!live)
        return false;
    OpenConfiguration configuration;
    // Flag and folder form one argument, with the link after it as its own. A target started
    // without the flag is started again without it.
    if (const std::optional<QString> folder = dataFolderArgument(live->args))
        configuration.arguments.append(QString::fromLatin1(dataFolderFlag) + *folder);
    configuration.arguments.append(link);
    // Should the instance be gone by the time the new start looks, the new one runs the profile as the old one did.
    configuration.environment = live->env;
    configuration.clearedVariables = clearedVariables;
    try {
        workspace.openAgain(target, configuration);
    } catch (const Error&) {
        return false;
    }
    return true;
}

} // namespace quorvel
