#include "runtime/engine/engine.h"

#include "platform/error.h"
#include "platform/workspace.h"
#include "profiles/app_settings.h"
#include "profiles/profile.h"
#include "profiles/profile_store.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/engine/claude_instance.h"
#include "runtime/links/claude_links.h"

namespace quorvel {

void Engine::forwardSignInLink(const QString& url) {
    std::optional<qint32> target;
    if (const std::optional<RunningApplication> front = m_workspace.frontmostApplication();
        front && isClaudeInstance(*front))
        target = front->processIdentifier;
    else
        target = m_lastClaudePid;
    // What of our own environment is a profile's own reaches no Claude through a link.
    const QSet<QString> cleared = inheritedProfileVariables(m_store.profiles());
    if (target) {
        const std::optional<RunningApplication> app = m_workspace.runningApplication(*target);
        if (app && !m_workspace.isTerminated(*app) && isClaudeInstance(*app) &&
            sendGetURLEvent(m_workspace, url, *app, cleared)) {
            m_workspace.activate(*app);
            return;
        }
    }
    const std::optional<QString> claude = claudeAppURL();
    if (!claude)
        return;
    try {
        m_workspace.openApplication(*claude, {{url}, {}, cleared});
    } catch (const Error&) {
        // Nobody asked for a reply: a link that cannot be delivered is dropped.
    }
}

void Engine::setRouteSignInLinks(bool on) {
    m_settings.setRouteSignInLinks(on);
    QTimer::singleShot(0, this, [on] {
        if (on)
            claimClaudeLinks();
        else
            restoreClaudeLinks();
    });
}

} // namespace quorvel
