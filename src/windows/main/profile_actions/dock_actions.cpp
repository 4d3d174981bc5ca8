#include "windows/main/profile_actions/dock_actions.h"

#include "platform/desktop_services.h"
#include "platform/error.h"
#include "profiles/app_settings.h"
#include "profiles/profile.h"
#include "runtime/app_copy/app_copy_upkeep.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/dock/dock_pinning.h"
#include "runtime/dock/profile_dock_entries.h"
#include "windows/main/profile_actions/engine_access.h"
#include "windows/main/profile_actions/notice_texts.h"

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using notice_texts::quoted;

const QString dockUnreadable = u"Quorvel could not read your Dock safely, so it changed nothing. Drag the app into the "
                               u"Dock yourself, or try again."_s;

} // namespace

DockEnvironment DockEnvironment::forApp() {
    return {
        .useProfileIcons = [] { return AppSettings::shared().useProfileIcons(); },
        .claudeApp = [] { return claudeAppURL(); },
        .reveal = [](const QString& path) { DesktopServices::shared().revealInFileManager(path); },
    };
}

DockActions::DockActions(EngineAccess& engine, DockEnvironment environment, QObject* parent)
    : QObject(parent), m_engine(engine), m_environment(std::move(environment)) {}

void DockActions::addToDock(const Profile& profile) {
    const std::optional<QString> claudeApp =
        m_environment.useProfileIcons() ? m_environment.claudeApp() : std::optional<QString>();
    bool pinned = false;
    try {
        if (claudeApp) {
            pinned = pinAppCopy(profile, *claudeApp);
        } else {
            const QString launcher = quorvel::createLauncher(profile);
            pinned = pinToDock(launcher, RuntimeManager::appName(profile), std::nullopt);
        }
    } catch (const Error& error) {
        m_engine.post(u"Couldn't add to Dock: "_s + error.message());
        return;
    }
    if (!pinned)
        m_engine.post(dockUnreadable);
    else if (claudeApp)
        m_engine.post(u"Added "_s + quoted(profile.name) +
                      u" to the Dock. It opens this profile and shows as one Dock icon while running. Keep Quorvel "
                      u"running."_s);
    else
        m_engine.post(u"Added "_s + quoted(profile.name) +
                      u" launcher to the Dock (turn on profile icons in Settings for a single Dock icon)."_s);
    raiseDockTick();
}

bool DockActions::pinAppCopy(const Profile& profile, const QString& claudeApp) {
    const QString copy = RuntimeManager::ensureRuntime(profile, claudeApp, m_engine.isRunning(profile));
    const QString label = RuntimeManager::appName(profile);
    const QString identifier = RuntimeManager::copyBundleIdentifier(profile);
    // A launcher pinned earlier gives its place to the copy, so the profile keeps one tile where the user put it.
    if (hasLauncher(profile)) {
        const QString launcher = launcherPath(profile);
        if (isPinnedInDock(launcher))
            return replaceDockPin(launcher, copy, label, identifier);
    }
    return pinToDock(copy, label, identifier);
}

void DockActions::removeFromDock(const Profile& profile) {
    // One entry at a time, so that a write the Dock refuses for one tile still lets the other go.
    bool removed = true;
    for (const QString& entry : dockEntries(profile))
        removed = unpinFromDock({entry}) && removed;
    raiseDockTick();
    if (removed)
        m_engine.post(u"Removed "_s + quoted(profile.name) + u" from the Dock."_s);
    else
        m_engine.post(u"Quorvel could not change your Dock safely, so "_s + quoted(profile.name) +
                      u" is still in it. Remove it from the Dock yourself, or try again."_s);
}

void DockActions::createLauncher(const Profile& profile) {
    QString launcher;
    try {
        launcher = quorvel::createLauncher(profile);
    } catch (const Error& error) {
        m_engine.post(u"Couldn't create launcher: "_s + error.message());
        return;
    }
    if (!m_launcherMade) {
        m_launcherMade = true;
        emit launcherMadeChanged();
    }
    m_environment.reveal(launcher);
    m_engine.post(u"Launcher created. Drag it to your Dock."_s);
}

void DockActions::raiseDockTick() {
    ++m_dockTick;
    emit dockTickChanged();
}

} // namespace quorvel
