#include "windows/main/profile_actions/dock_actions.h"

#include "platform/desktop_services.h"
#include "platform/error.h"
#include "profiles/app_settings.h"
#include "profiles/profile.h"
#include "runtime/app_copy/app_copy_upkeep.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/app_copy/profile_jobs.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/dock/dock_pinning.h"
#include "runtime/dock/profile_dock_entries.h"
#include "windows/main/profile_actions/engine_access.h"
#include "windows/main/profile_actions/notice_texts.h"

#include <QPointer>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using notice_texts::quoted;

const QString dockUnreadable = u"Quorvel could not read your Dock safely, so it changed nothing. Drag the app into the "
                               u"Dock yourself, or try again."_s;

// The outcome of a launcher write, and what became of its menu entry when that could not be written.
QString withMenuEntry(const QString& notice, const WrittenLauncher& written) {
    if (!written.menuEntryError)
        return notice;
    return notice + u" Its entry in the application menu couldn't be written: "_s + *written.menuEntryError;
}

// Pins the app copy, in place of a tile of the launcher when there is one; throws when the copy cannot be made.
bool pinAppCopy(const Profile& profile, const QString& claudeApp, bool running) {
    const QString copy = RuntimeManager::ensureRuntime(profile, claudeApp, running);
    const QString label = RuntimeManager::appName(profile);
    const QString identifier = RuntimeManager::copyBundleIdentifier(profile);
    // A launcher pinned earlier gives its place to the copy, so the profile keeps one tile where the user put it.
    const QStringList launcher = launcherTiles(profile);
    if (!launcher.isEmpty())
        return replaceDockPin(launcher.first(), copy, label, identifier);
    return pinToDock(copy, label, identifier);
}

// Tells the user how adding the profile to the Dock ended; true when it reached the Dock.
bool addProfileToDock(const Profile& profile, EngineAccess& engine, const DockEnvironment& environment) {
    const std::optional<QString> claudeApp =
        environment.useProfileIcons() ? environment.claudeApp() : std::optional<QString>();
    bool pinned = false;
    WrittenLauncher written;
    try {
        if (claudeApp) {
            pinned = pinAppCopy(profile, *claudeApp, engine.isRunning(profile));
        } else {
            written = createLauncher(profile);
            pinned = pinToDock(written.bundle, RuntimeManager::appName(profile), launcherBundleIdentifier(profile));
        }
    } catch (const Error& error) {
        engine.post(u"Couldn't add to Dock: "_s + error.message());
        return false;
    }
    if (!pinned)
        engine.post(withMenuEntry(dockUnreadable, written));
    else if (claudeApp)
        engine.post(u"Added "_s + quoted(profile.name) +
                    u" to the Dock. It opens this profile and shows as one Dock icon while running. Keep Quorvel "
                    u"running."_s);
    else
        engine.post(withMenuEntry(u"Added "_s + quoted(profile.name) +
                                      u" launcher to the Dock (turn on profile icons in Settings for a single Dock "
                                      u"icon)."_s,
                                  written));
    return true;
}

void removeProfileFromDock(const Profile& profile, EngineAccess& engine) {
    // One entry at a time, so that a write the Dock refuses for one tile still lets the other go.
    bool removed = true;
    for (const QString& entry : dockEntries(profile))
        removed = unpinFromDock({entry}) && removed;
    if (removed)
        engine.post(u"Removed "_s + quoted(profile.name) + u" from the Dock."_s);
    else
        engine.post(u"Quorvel could not change your Dock safely, so "_s + quoted(profile.name) +
                    u" is still in it. Remove it from the Dock yourself, or try again."_s);
}

} // namespace

DockEnvironment DockEnvironment::forApp() {
    return {
        .useProfileIcons = [] { return AppSettings::shared().useProfileIcons(); },
        .claudeApp = [] { return claudeAppURL(); },
        .reveal = [](const QString& path) { DesktopServices::shared().revealInFileManager(path); },
    };
}

DockActions::DockActions(EngineAccess& engine, ProfileJobs& jobs, DockEnvironment environment, QObject* parent)
    : QObject(parent), m_engine(engine), m_jobs(jobs), m_environment(std::move(environment)) {}

void DockActions::addToDock(const Profile& profile) {
    m_jobs.run(profile.id, [actions = QPointer<DockActions>(this), &engine = m_engine, environment = m_environment,
                            profile](std::function<void()> finished) {
        if (addProfileToDock(profile, engine, environment) && actions)
            actions->raiseDockTick();
        finished();
    });
}

void DockActions::removeFromDock(const Profile& profile) {
    m_jobs.run(profile.id,
               [actions = QPointer<DockActions>(this), &engine = m_engine, profile](std::function<void()> finished) {
                   removeProfileFromDock(profile, engine);
                   if (actions)
                       actions->raiseDockTick();
                   finished();
               });
}

void DockActions::createLauncher(const Profile& profile) {
    m_jobs.run(profile.id, [actions = QPointer<DockActions>(this), &engine = m_engine, environment = m_environment,
                            profile](std::function<void()> finished) {
        WrittenLauncher written;
        try {
            written = quorvel::createLauncher(profile);
        } catch (const Error& error) {
            engine.post(u"Couldn't create launcher: "_s + error.message());
            finished();
            return;
        }
        if (actions)
            actions->noteLauncherMade();
        environment.reveal(written.bundle);
        engine.post(withMenuEntry(u"Launcher created. Drag it to your Dock."_s, written));
        finished();
    });
}

void DockActions::noteLauncherMade() {
    if (m_launcherMade)
        return;
    m_launcherMade = true;
    emit launcherMadeChanged();
}

void DockActions::raiseDockTick() {
    ++m_dockTick;
    emit dockTickChanged();
}

} // namespace quorvel
