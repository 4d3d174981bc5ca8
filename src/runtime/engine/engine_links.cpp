#include "runtime/engine/engine.h"

#include "platform/background.h"
#include "platform/error.h"
#include "platform/workspace.h"
#include "profiles/app_settings.h"
#include "profiles/profile.h"
#include "profiles/profile_store.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/engine/claude_instance.h"
#include "runtime/links/claude_links.h"
#include "runtime/shell/profile_variables.h"

namespace quorvel {

void Engine::forwardSignInLink(const QString& url) {
    std::optional<qint32> target;
    if (const std::optional<RunningApplication> front = m_workspace.frontmostApplication();
        front && isClaudeInstance(*front))
        target = front->processIdentifier;
    else
        target = m_lastClaudePid;
    // What of our own environment is a profile's own reaches no Claude through a link.
    const QMap<QString, QString> ours = ownEnvironment();
    const QList<Profile> profiles = m_store.profiles();
    if (target) {
        const std::optional<RunningApplication> app = m_workspace.runningApplication(*target);
        // The hand-over runs with the whole environment of the instance it goes to.
        if (app && !m_workspace.isTerminated(*app) && isClaudeInstance(*app) &&
            sendGetURLEvent(m_workspace, url, *app, profileVariablesIn(ours, profiles))) {
            m_workspace.activate(*app);
            return;
        }
    }
    const std::optional<QString> claude = claudeAppURL();
    if (!claude)
        return;
    // Giving the session's PATH back may wait for the login shell.
    runInBackground(
        this, [ours, profiles] { return inheritedEnvironment(ours, profiles); },
        [this, claude = *claude, url](const InheritedEnvironment& inherited) {
            try {
                m_workspace.openApplication(claude, {{url}, inherited.restored, inherited.cleared});
            } catch (const Error&) {
                // Nobody asked for a reply: a link that cannot be delivered is dropped.
            }
        });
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
