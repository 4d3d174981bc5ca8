#include "runtime/engine/engine.h"

#include "platform/background.h"
#include "platform/clock.h"
#include "platform/preferences_domain.h"
#include "platform/prompter_hook.h"
#include "platform/workspace.h"
#include "profiles/app_settings.h"
#include "profiles/data/copy_runner.h"
#include "profiles/profile_store.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/links/claude_links.h"
#include "runtime/shell/shell_wrappers.h"

#include <QCoreApplication>

namespace quorvel {

Engine& Engine::shared() {
    // The engine refreshes every 3 s anyway; a closer look at the process table would only cost time.
    static Workspace* const workspace = [] {
        Workspace* created = createWorkspace(3000).release();
        created->setParent(qApp);
        return created;
    }();
    static Engine* const engine =
        new Engine(ProfileStore::shared(), AppSettings::shared(), *workspace, PreferencesDomain::standardUserDefaults(),
                   PrompterHook::shared(), Clock::system(), CopyRunner::shared(), {}, qApp);
    return *engine;
}

Engine::Engine(ProfileStore& store, AppSettings& settings, Workspace& workspace, PreferencesDomain& defaults,
               Prompter& prompter, Clock& clock, CopyRunner& copies, EngineTimings timings, QObject* parent)
    : QObject(parent), m_store(store), m_settings(settings), m_workspace(workspace), m_defaults(defaults),
      m_prompter(prompter), m_clock(clock), m_copies(copies), m_timings(timings) {
    m_timer.setInterval(m_timings.refreshInterval);
    m_refreshSoon.setSingleShot(true);
    m_refreshSoon.setInterval(0);
    connect(&m_refreshSoon, &QTimer::timeout, this, &Engine::refresh);
}

Engine::~Engine() = default;

void Engine::setNotice(const QString& notice) {
    if (notice == m_notice)
        return;
    m_notice = notice;
    emit noticeChanged();
}

void Engine::setPending(const ProfileIdSet& pending) {
    if (pending == m_pending)
        return;
    m_pending = pending;
    emit pendingChanged();
}

void Engine::removePending(const QUuid& id) {
    ProfileIdSet pending = m_pending;
    pending.remove(id);
    setPending(pending);
}

void Engine::start() {
    // Every notice about any application counts, so the periodic app-copy check comes sooner while apps come and go.
    connect(&m_workspace, &Workspace::willLaunchApplication, this, &Engine::scheduleRefresh);
    connect(&m_workspace, &Workspace::didLaunchApplication, this, &Engine::scheduleRefresh);
    connect(&m_workspace, &Workspace::didTerminateApplication, this, &Engine::scheduleRefresh);
    connect(&m_workspace, &Workspace::didActivateApplication, this, &Engine::scheduleRefresh);
    connect(&m_timer, &QTimer::timeout, this, &Engine::scheduleRefresh);
    m_timer.start();

    // A build that was cut off (the app ended in the middle of it) left its staging folder beside the copy.
    runInBackground(
        this, [] { RuntimeManager::removeBuildLeftovers(); }, [] {});
    const QList<Profile> profiles = m_store.profiles();
    syncShellWrappers(profiles);
    // The first refresh brings the Dock's labels up to date, right after checking the app copies; doing it here as
    // well would read the Dock twice in a row at every start.
    refresh();
    for (const Profile& profile : profiles) {
        if (profile.openAtStart && !m_running.contains(profile.id))
            open(profile);
    }
    if (m_settings.routeSignInLinks() && !isClaudeLinkHandler())
        QTimer::singleShot(0, this, [] { claimClaudeLinks(); });
}

bool Engine::refuseWhileCopied(const Profile& profile) {
    // Opened meanwhile, the profile would find its folders moved aside or half copied, or change what is being read.
    if (!m_copies.isUsing(profile))
        return false;
    setNotice(u'“' + profile.name +
              QStringLiteral("” can't be opened while its data is being copied. Open it "
                             "again once the copy has finished."));
    return true;
}

void Engine::scheduleRefresh() {
    // Notices come in bursts (a program starting many short-lived processes, a poll that finds them all at once), and
    // one refresh reads the process table afresh for all of them.
    if (!m_refreshSoon.isActive())
        m_refreshSoon.start();
}

} // namespace quorvel
