#include "windows/main/profile_actions/dock_actions.h"

#include "platform/background.h"
#include "platform/desktop_services.h"
#include "platform/error.h"
#include "profiles/app_settings.h"
#include "profiles/failure_text.h"
#include "profiles/profile.h"
#include "profiles/profile_store.h"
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

// Pins the app copy, in place of a tile of the launcher when there is one.
bool pinAppCopy(const Profile& profile, const QString& copy) {
    const QString label = RuntimeManager::appName(profile);
    const QString identifier = RuntimeManager::copyBundleIdentifier(profile);
    // A launcher pinned earlier gives its place to the copy, so the profile keeps one tile where the user put it.
    const QStringList launcher = launcherTiles(profile);
    if (!launcher.isEmpty())
        return replaceDockPin(launcher.first(), copy, label, identifier);
    return pinToDock(copy, label, identifier);
}

// Pins the profile's launcher, written first; tells the user how that ended. False when it failed before the Dock
// was reached.
bool addLauncherToDock(const Profile& profile, EngineAccess& engine) {
    WrittenLauncher written;
    bool pinned = false;
    try {
        written = createLauncher(profile);
        pinned = pinToDock(written.bundle, RuntimeManager::appName(profile), launcherBundleIdentifier(profile));
    } catch (const Error& error) {
        engine.post(u"Couldn't add to Dock: "_s + failureText(error));
        return false;
    }
    if (!pinned) {
        engine.post(withMenuEntry(dockUnreadable, written));
        return true;
    }
    engine.post(withMenuEntry(u"Added "_s + quoted(profile.name) +
                                  u" launcher to the Dock (turn on profile icons in Settings for a single Dock "
                                  u"icon)."_s,
                              written));
    return true;
}

// Pins the built copy; tells the user how that ended.
void addCopyToDock(const Profile& profile, const QString& copy, EngineAccess& engine) {
    if (!pinAppCopy(profile, copy)) {
        engine.post(dockUnreadable);
        return;
    }
    engine.post(u"Added "_s + quoted(profile.name) +
                u" to the Dock. It opens this profile and shows as one Dock icon while running. Keep Quorvel "
                u"running."_s);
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
        .profile = [](const QUuid& id) { return ProfileStore::shared().profile(id); },
    };
}

DockActions::DockActions(EngineAccess& engine, ProfileJobs& jobs, DockEnvironment environment, QObject* parent)
    : QObject(parent), m_engine(engine), m_jobs(jobs), m_environment(std::move(environment)) {}

void DockActions::addToDock(const Profile& shown) {
    schedule(shown.id, Action::add,
             [actions = QPointer<DockActions>(this), &engine = m_engine,
              environment = m_environment](const Profile& profile, std::function<void()> finished) {
                 // The page reads the Dock again after every action that did not fail on the way.
                 auto reported = [actions, finished](bool looked) {
                     if (looked && actions)
                         actions->raiseDockTick();
                     finished();
                 };
                 if (!environment.useProfileIcons()) {
                     reported(addLauncherToDock(profile, engine));
                     return;
                 }
                 // Building a copy of Claude takes seconds: not for a Dock that cannot take it.
                 if (!canReadDock()) {
                     engine.post(dockUnreadable);
                     reported(true);
                     return;
                 }
                 const bool running = engine.isRunning(profile);
                 // Finding Claude, building its copy and waiting for another build of it run away from the interface.
                 runInBackground(
                     &engine,
                     [profile, claudeApp = environment.claudeApp, running]() -> std::optional<QString> {
                         const std::optional<QString> claude = claudeApp();
                         if (!claude)
                             return std::nullopt;
                         return RuntimeManager::ensureRuntime(profile, *claude, running);
                     },
                     [&engine, environment, id = profile.id, reported](const std::optional<QString>& copy) {
                         // Removed while its copy was built: nothing of it goes into the Dock.
                         const std::optional<Profile> now = environment.profile(id);
                         if (!now) {
                             reported(false);
                             return;
                         }
                         if (!copy) {
                             reported(addLauncherToDock(*now, engine));
                             return;
                         }
                         addCopyToDock(*now, *copy, engine);
                         reported(true);
                     },
                     [&engine, environment, id = profile.id, reported](const QString& message) {
                         // A profile removed meanwhile has nothing to tell: its copy went with it.
                         if (environment.profile(id))
                             engine.post(u"Couldn't add to Dock: "_s + message);
                         reported(false);
                     });
             });
}

void DockActions::removeFromDock(const Profile& shown) {
    schedule(shown.id, Action::remove,
             [actions = QPointer<DockActions>(this), &engine = m_engine](const Profile& profile,
                                                                         std::function<void()> finished) {
                 removeProfileFromDock(profile, engine);
                 if (actions)
                     actions->raiseDockTick();
                 finished();
             });
}

void DockActions::createLauncher(const Profile& shown) {
    schedule(shown.id, Action::launcher,
             [actions = QPointer<DockActions>(this), &engine = m_engine,
              environment = m_environment](const Profile& profile, std::function<void()> finished) {
                 WrittenLauncher written;
                 try {
                     written = quorvel::createLauncher(profile);
                 } catch (const Error& error) {
                     engine.post(u"Couldn't create launcher: "_s + failureText(error));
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

void DockActions::schedule(const QUuid& profileId, Action action, Job job) {
    if (!m_pending.insert({profileId, action}).second)
        return;
    if (m_pending.size() == 1)
        emit busyChanged();
    m_jobs.run(profileId, [actions = QPointer<DockActions>(this), action, profileId, lookup = m_environment.profile,
                           job = std::move(job)](std::function<void()> finished) {
        auto ended = [actions, profileId, action, finished = std::move(finished)] {
            if (actions)
                actions->actionEnded(profileId, action);
            finished();
        };
        // Read when its turn comes: a job queued behind an edit works on the profile as edited, and on none once
        // the profile was removed.
        const std::optional<Profile> profile = lookup(profileId);
        if (!profile) {
            ended();
            return;
        }
        job(*profile, std::move(ended));
    });
}

void DockActions::actionEnded(const QUuid& profileId, Action action) {
    if (m_pending.erase({profileId, action}) && m_pending.empty())
        emit busyChanged();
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
