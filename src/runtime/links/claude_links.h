#pragma once

#include <QSet>
#include <QString>

namespace quorvel {

class Workspace;
struct RunningApplication;

// Sign-in returns arrive as links of this scheme.
inline constexpr char claudeLinkScheme[] = "claude";

// Whether this app is the default handler of "claude" links; false when no app is registered for them.
bool isClaudeLinkHandler();

// Makes this app the default handler of "claude" links. Failures are dropped: the previous handler stays.
void claimClaudeLinks();

// Makes the installed Claude the default handler of "claude" links again; nothing when Claude is not installed.
// Failures are dropped.
void restoreClaudeLinks();

// Hands the link to a running Claude instance: its bundle is started again on the instance's data folder with the
// link, which the running instance takes over. The start gets the instance's own environment laid over ours less
// the cleared variables. True when that start succeeded; the handling is not awaited.
bool sendGetURLEvent(Workspace& workspace, const QString& link, const RunningApplication& target,
                     const QSet<QString>& clearedVariables);

} // namespace quorvel
