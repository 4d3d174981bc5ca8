#include "runtime/engine/engine.h"

#include "platform/background.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/polling.h"
#include "platform/process_record.h"
#include "platform/workspace.h"
#include "profiles/app_paths.h"
#include "profiles/app_settings.h"
#include "profiles/profile_store.h"
#include "runtime/app_copy/app_copy_upkeep.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/claude/process_inspection.h"
#include "runtime/dock/dock_pinning.h"
#include "runtime/engine/claude_instance.h"
#include "runtime/engine/data_folder.h"

#include <algorithm>

namespace quorvel {
namespace {

// The app-copy check runs on the 1st, 11th, 21st ... refresh.
constexpr qint64 runtimeCheckPeriod = 10;

bool sameProcesses(const RunningMap& a, const RunningMap& b) {
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.cend() || other->processIdentifier != it->processIdentifier)
            return false;
    }
    return true;
}

} // namespace

// The app-copy folder as the engine's paths name it and with its links resolved, as the system names the folder of a
// running program: where the home folder is a link (/home to /var/home), the two differ.
const QStringList& Engine::runtimesForms() {
    const QString runtimes = paths::runtimesURL();
    if (m_runtimesForms.value(0) != runtimes)
        m_runtimesForms = {runtimes, files::normalizePath(runtimes)};
    return m_runtimesForms;
}

namespace {

// The copy folder's name when the bundle lies inside the app-copy folder, in either of its forms.
std::optional<QString> copyFolderName(const RunningApplication& app, const QStringList& runtimesForms) {
    if (!app.bundleURL)
        return std::nullopt;
    const auto form = std::find_if(runtimesForms.cbegin(), runtimesForms.cend(), [&app](const QString& runtimes) {
        return app.bundleURL->startsWith(runtimes + u'/');
    });
    if (form == runtimesForms.cend())
        return std::nullopt;
    // The first non-empty piece of the rest of the path.
    QStringView rest = QStringView(*app.bundleURL).mid(form->size() + 1);
    while (rest.startsWith(u'/'))
        rest = rest.mid(1);
    if (rest.isEmpty())
        return std::nullopt;
    const qsizetype slash = rest.indexOf(u'/');
    return (slash < 0 ? rest : rest.left(slash)).toString();
}

std::optional<Profile> profileUsingFolder(const QList<Profile>& profiles, const QString& folder) {
    const QString key = files::folderKey(folder);
    for (const Profile& profile : profiles) {
        if (files::folderKey(profile.desktopDir) == key)
            return profile;
    }
    return std::nullopt;
}

} // namespace

bool Engine::launchedEarlier(const RunningApplication& a, const RunningApplication& b) {
    if (!b.launchDate)
        return a.launchDate.has_value();
    return a.launchDate && *a.launchDate < *b.launchDate;
}

bool Engine::frontmostIsClaude() const {
    const std::optional<RunningApplication> front = m_workspace.frontmostApplication();
    return front && isClaudeInstance(*front);
}

void Engine::refresh() {
    // The listing is made afresh and holds no ended process, so it answers every notice that asked for a refresh.
    m_refreshSoon.stop();
    QList<RunningApplication> instances;
    for (const RunningApplication& app : m_workspace.runningApplications()) {
        if (isClaudeInstance(app))
            instances.append(app);
    }

    // A process's arguments are fixed when it starts: one that had its data folder then is no stray later, and the
    // profile its arguments named stays its profile once they can no longer be read.
    const auto unlisted = [&instances](const ProcessIdentity& identity) {
        return std::none_of(instances.cbegin(), instances.cend(), [&identity](const RunningApplication& app) {
            return identity == ProcessIdentity{app.processIdentifier, app.startTime};
        });
    };
    m_startedWithDataFolder.removeIf(unlisted);
    m_mappedByArguments.removeIf([&unlisted](const auto& entry) { return unlisted(entry.key()); });
    m_mainPrograms.removeIf([&unlisted](const auto& entry) { return unlisted(entry.key()); });

    // Helpers of a Claude (its crash reporter, started on its own) are neither profiles' Claudes nor strays.
    QList<RunningApplication> candidates;
    for (const RunningApplication& app : instances) {
        if (isMainProgram(app))
            candidates.append(app);
    }
    std::stable_sort(candidates.begin(), candidates.end(), &Engine::launchedEarlier);

    RunningMap running;
    for (const RunningApplication& app : candidates) {
        const std::optional<Profile> profile = profileForApp(app);
        if (!profile)
            continue;
        if (!running.contains(profile->id))
            running.insert(profile->id, app);
        handleStray(app, *profile);
    }

    const std::optional<RunningApplication> front = m_workspace.frontmostApplication();
    if (front && isClaudeInstance(*front)) {
        m_lastClaudePid = front->processIdentifier;
        QUuid active;
        for (auto it = running.cbegin(); it != running.cend(); ++it) {
            if (it->processIdentifier == front->processIdentifier)
                active = it.key();
        }
        if (active != m_activeID) {
            m_activeID = active;
            emit activeIDChanged();
        }
    }

    ProfileIdSet pending = m_pending;
    for (auto it = running.cbegin(); it != running.cend(); ++it)
        pending.remove(it.key());
    setPending(pending);

    ++m_tick;
    if (m_tick % runtimeCheckPeriod == 1) {
        checkRuntimes();
        refreshDockLabels(m_store.profiles());
    }

    if (!sameProcesses(running, m_running)) {
        m_running = running;
        emit runningChanged();
    }
}

bool Engine::isMainProgram(const RunningApplication& app) {
    // The program of a process changes only when it execs another, and its bundle's main program with a rebuild of
    // the bundle, which waits until nothing of the bundle runs.
    const ProcessIdentity identity{app.processIdentifier, app.startTime};
    const QString program = app.executableURL.value_or(QString());
    const auto known = m_mainPrograms.constFind(identity);
    if (known != m_mainPrograms.cend() && known->first == program)
        return known->second;
    const bool main = runsMainProgram(app);
    m_mainPrograms.insert(identity, {program, main});
    return main;
}

std::optional<Profile> Engine::profileForApp(const RunningApplication& app) {
    if (const std::optional<QString> folder = copyFolderName(app, runtimesForms())) {
        if (const std::optional<Profile> profile = m_store.profileMatching(*folder))
            return profile;
    }
    const ProcessIdentity identity{app.processIdentifier, app.startTime};
    const std::optional<ProcessArgsAndEnv> live = processArgsAndEnv(app.processIdentifier);
    if (!live) {
        // A Claude that is ending loses its arguments before it has ended: until then it runs its profile still.
        const auto mapped = m_mappedByArguments.constFind(identity);
        return mapped == m_mappedByArguments.cend() ? std::nullopt : m_store.profile(*mapped);
    }
    const std::optional<Profile> profile = profileUsingFolder(
        m_store.profiles(), dataFolderArgument(live->args).value_or(paths::claudeDesktopDefaultURL()));
    if (profile)
        m_mappedByArguments.insert(identity, profile->id);
    else
        m_mappedByArguments.remove(identity);
    return profile;
}

void Engine::handleStray(const RunningApplication& app, const Profile& profile) {
    const ProcessIdentity identity{app.processIdentifier, app.startTime};
    if (!copyFolderName(app, runtimesForms()) || m_handledStray.contains(app.processIdentifier) ||
        m_startedWithDataFolder.contains(identity))
        return;
    const std::optional<ProcessArgsAndEnv> live = processArgsAndEnv(app.processIdentifier);
    if (!live)
        return;
    if (dataFolderArgument(live->args)) {
        m_startedWithDataFolder.insert(identity);
        return;
    }
    m_handledStray.insert(app.processIdentifier);
    setNotice(QStringLiteral("Claude started for “") + profile.name +
              QStringLiteral("” without its account (Dock or self-update). Reopening it properly."));
    const bool young = app.launchDate && app.launchDate->msecsTo(m_clock.now()) < m_timings.youngStray.count();
    if (young)
        m_workspace.forceTerminate(app);
    else
        m_workspace.terminate(app);
    // Should it still run at the end, opening only brings it to the front.
    pollUntil(
        this, m_timings.strayChecks, m_timings.strayCheckInterval,
        [this, app] { return m_workspace.isTerminated(app); }, [this, profile] { open(profile); });
}

void Engine::checkRuntimes() {
    // One look at the installed Claude at a time: the checks that come meanwhile are covered by its outcome.
    if (m_stampingClaude || !m_settings.useProfileIcons())
        return;
    m_stampingClaude = true;
    // Finding Claude lists the application folders, and the walk over its files takes a while for a large bundle:
    // both are made away from the interface, once per check.
    struct Found {
        QString app;
        QString stamp;
    };
    runInBackground(
        this,
        [] {
            const std::optional<QString> claude = claudeAppURL();
            return claude ? Found{*claude, appStamp(*claude)} : Found{};
        },
        [this](const Found& found) { claudeStamped(found.app, found.stamp); },
        [this](const QString&) { m_stampingClaude = false; });
}

void Engine::claudeStamped(const QString& claudeApp, const QString& stamp) {
    // None installed, or gone or unreadable meanwhile: nothing can be made from it.
    if (claudeApp.isEmpty() || stamp.isEmpty()) {
        m_stampingClaude = false;
        return;
    }
    if (stamp != m_claudeStamp) {
        m_claudeStamp = stamp;
        m_claudeStampSeen.start();
    }
    // An update of Claude writes its files one after another: a copy is made from it once it has been still for a
    // while, not from the files it has so far.
    const auto seenFor = std::chrono::milliseconds(m_claudeStampSeen.elapsed());
    if (seenFor < m_timings.claudeStillFor) {
        QTimer::singleShot(m_timings.claudeStillFor - seenFor, this, [this] {
            m_stampingClaude = false;
            checkRuntimes();
        });
        return;
    }
    m_stampingClaude = false;
    if (m_settings.useProfileIcons())
        checkCopies(claudeApp, stamp);
}

void Engine::checkCopies(const QString& claude, const QString& stamp) {
    ProfileIdSet outdated;
    for (const Profile& profile : m_store.profiles()) {
        if (!files::exists(RuntimeManager::copyAppPath(profile)))
            continue;
        const bool open =
            m_running.contains(profile.id) || m_pending.contains(profile.id) || m_restarting.contains(profile.id);
        const bool busy = open || m_rebuilding.contains(profile.id);
        // A build that failed fails again from the same Claude (a full disk, a file it may not read): once is enough.
        const auto failed = m_failedBuilds.constFind(profile.id);
        const bool failedBefore = failed != m_failedBuilds.cend() && *failed == stamp;
        if (!busy && !failedBefore && RuntimeManager::needsRebuild(profile)) {
            startRebuild(profile, claude, stamp, false);
            continue;
        }
        if (!busy && RuntimeManager::needsRefresh(profile)) {
            startRebuild(profile, claude, stamp, true);
            continue;
        }
        if (!RuntimeManager::isOutdated(profile, claude, stamp))
            continue;
        if (open)
            outdated.insert(profile.id);
        // A background job is rebuilding this copy already: the next check sees what it made.
        else if (!m_rebuilding.contains(profile.id) && !failedBefore)
            startRebuild(profile, claude, stamp, false);
    }
    ++m_copyChecks;
    if (outdated != m_outdated) {
        m_outdated = outdated;
        emit outdatedChanged();
    }
}

void Engine::startRebuild(const Profile& profile, const QString& claudeApp, const QString& stamp, bool refreshOnly) {
    m_rebuilding.insert(profile.id);
    const QUuid id = profile.id;
    auto work = [profile, claudeApp, refreshOnly] {
        if (!refreshOnly)
            return RuntimeManager::rebuild(profile, claudeApp);
        if (RuntimeManager::needsRefresh(profile)) {
            try {
                RuntimeManager::refreshIcon(profile);
            } catch (const Error&) {
            }
        }
        return true;
    };
    auto finished = [this, id, stamp](bool built) {
        m_rebuilding.remove(id);
        if (built)
            m_failedBuilds.remove(id);
        else
            m_failedBuilds.insert(id, stamp);
    };
    runInBackground(this, std::move(work), finished, [finished](const QString&) { finished(false); });
}

bool Engine::isDesktopFolderInUse(const QString& path) const {
    const QString key = files::folderKey(path);
    const bool isDefault = key == files::folderKey(paths::claudeDesktopDefaultURL());
    for (const RunningApplication& app : m_workspace.runningApplications()) {
        if (!isClaudeInstance(app) || !runsMainProgram(app) || m_workspace.isTerminated(app))
            continue;
        const std::optional<ProcessArgsAndEnv> live = processArgsAndEnv(app.processIdentifier);
        if (!live) {
            // A process that is ending loses its arguments before it is seen as ended, and its executable with
            // them: one no longer listed ended while it was looked at, and one that has begun to exit writes no more.
            // Any other whose arguments cannot be read may be using the folder.
            const std::optional<RunningApplication> still = m_workspace.runningApplication(app.processIdentifier);
            if (still && still->sameProcess(app) && !isExiting(app.processIdentifier))
                return true;
            continue;
        }
        if (const std::optional<QString> folder = dataFolderArgument(live->args)) {
            if (files::folderKey(*folder) == key)
                return true;
        } else if (isDefault) {
            return true;
        }
    }
    return false;
}

} // namespace quorvel
