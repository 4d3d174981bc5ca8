/*
 * Carries out what the user or a link asks of profiles. Whether a profile runs is looked up in
 * m_running, which is only as fresh as the last refresh, so a restart watches the process itself
 * and refreshes before reopening. Links end in the same open and quit as the other commands, once
 * their key has led to a stored profile.
 */
#include "runtime/engine/engine.h"

#include "platform/polling.h"
#include "platform/system_beep.h"
#include "platform/workspace.h"
#include "profiles/profile_store.h"
#include "runtime/links/app_links.h"
#include "runtime/links/claude_links.h"
#include "runtime/shell/terminal_launcher.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace quorvel {
namespace {

// The host exactly as written: QUrl lower-cases it, and only a host written "quit" quits. A link has a host only where
// "//" follows the scheme's colon; a "://" further on is part of its path or query.
QString rawHost(const QString& url) {
    const qsizetype schemeEnd = url.indexOf(u':');
    if (schemeEnd < 0 || !QStringView(url).sliced(schemeEnd + 1).startsWith(u"//"))
        return {};
    QString authority = url.mid(schemeEnd + 3);
    const qsizetype end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0)
        authority.truncate(end);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority = authority.mid(at + 1);
    const qsizetype colon = authority.indexOf(u':');
    if (colon >= 0)
        authority.truncate(colon);
    return authority;
}

} // namespace

bool Engine::isRunning(const Profile& profile) const {
    return m_running.contains(profile.id);
}

void Engine::quit(const Profile& profile) {
    const auto running = m_running.constFind(profile.id);
    // The entry stays in m_running until a refresh drops it.
    if (running != m_running.cend())
        m_workspace.terminate(*running);
}

void Engine::quitAll() {
    for (const Profile& profile : m_store.profiles())
        quit(profile);
}

void Engine::openAll() {
    // Gathered before the first open, which may show an alert whose event loop lets m_running
    // change.
    QList<Profile> closed;
    for (const Profile& profile : m_store.profiles()) {
        if (!m_running.contains(profile.id))
            closed.append(profile);
    }
    for (const Profile& profile : closed)
        open(profile);
}

void Engine::forceQuit(const Profile& profile) {
    const auto running = m_running.constFind(profile.id);
    if (running != m_running.cend())
        m_workspace.forceTerminate(*running);
}

void Engine::restart(const Profile& profile) {
    const auto running = m_running.constFind(profile.id);
    if (running == m_running.cend()) {
        open(profile);
        return;
    }
    // A copy, because a refresh during the wait may drop the map entry, and the wait must follow
    // this very process.
    const RunningApplication app = *running;
    m_restarting.insert(profile.id);
    quit(profile);
    pollUntil(
        this, m_timings.restartChecks, m_timings.restartCheckInterval,
        [this, app] { return m_workspace.isTerminated(app); },
        [this, app, profile] {
            m_restarting.remove(profile.id);
            // The wait also ends when its checks run out, so the process is tested once more to
            // tell the two outcomes apart.
            if (m_workspace.isTerminated(app)) {
                refresh();
                open(profile);
            } else {
                setNotice(u'“' + profile.name +
                          QStringLiteral("” didn't quit. Save your work, quit it, then open it again."));
            }
        });
}

void Engine::openInTerminal(const Profile& profile) {
    // The refusal sets only the notice, so the beep is added here.
    if (refuseWhileCopied(profile)) {
        systemBeep();
        return;
    }
    // A second click while the first is being prepared would open a second window.
    if (m_terminalsOpening.contains(profile.id))
        return;
    // Inserted before the call, so that a completion arriving at once still finds the id to
    // remove.
    m_terminalsOpening.insert(profile.id);
    emit terminalsOpeningChanged();
    const QUuid id = profile.id;
    openClaudeCodeInTerminal(
        profile, m_store.profiles(), this, [this](const QString& notice) { setNotice(notice); },
        [this, id] {
            m_terminalsOpening.remove(id);
            emit terminalsOpeningChanged();
        });
}

void Engine::handleURL(const QString& text) {
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty())
        return;
    // Handed on as the received text, not as the parsed URL, which may spell it differently.
    if (scheme == QLatin1StringView(claudeLinkScheme)) {
        forwardSignInLink(text);
        return;
    }
    if (scheme != QLatin1StringView(appLinkScheme))
        return;
    const QUrlQuery query(url);
    // The key is percent-decoded, so “a%20b” looks up “a b”. A missing or empty key, an invalid
    // URL and an unmatched key all end in the same notice.
    const QString key = query.hasQueryItem(QStringLiteral("profile"))
                            ? query.queryItemValue(QStringLiteral("profile"), QUrl::FullyDecoded)
                            : QString();
    const std::optional<Profile> profile =
        url.isValid() && !key.isEmpty() ? m_store.profileMatching(key) : std::nullopt;
    if (!profile) {
        setNotice(QStringLiteral("That launcher belongs to a profile that no longer exists. Delete the launcher, or "
                                 "create a new one from the profile's page."));
        emit appActivationRequested();
        return;
    }
    // Every other host opens the profile, also “Quit” or none at all, as in
    // “quorvel:quit?profile=k”.
    if (rawHost(text) == QStringLiteral("quit"))
        quit(*profile);
    else
        open(*profile);
}

} // namespace quorvel
