/*
 * Passes the profile page's queries and actions on to the engine and folds the engine's three
 * separate change signals into the single one the page listens to. The adapter caches nothing, so
 * each query reads the engine as it is at that moment.
 */
#include "windows/profile_page/engine_page_adapter.h"

#include "runtime/engine/engine.h"

namespace quorvel {

EnginePageAdapter::EnginePageAdapter(Engine& engine, QObject* parent) : PageEngine(parent), m_engine(engine) {
    connect(&m_engine, &Engine::runningChanged, this, &PageEngine::stateChanged);
    connect(&m_engine, &Engine::pendingChanged, this, &PageEngine::stateChanged);
    connect(&m_engine, &Engine::outdatedChanged, this, &PageEngine::stateChanged);
}

QSet<QUuid> EnginePageAdapter::runningIds() const {
    // Held in a local because both iterators must come from the same map; two separate calls could
    // return two different ones.
    const RunningMap running = m_engine.running();
    return QSet<QUuid>(running.keyBegin(), running.keyEnd());
}

QSet<QUuid> EnginePageAdapter::pendingIds() const {
    return m_engine.pending();
}

QSet<QUuid> EnginePageAdapter::outdatedIds() const {
    return m_engine.outdated();
}

void EnginePageAdapter::open(const Profile& profile) {
    m_engine.open(profile);
}

void EnginePageAdapter::quit(const Profile& profile) {
    m_engine.quit(profile);
}

void EnginePageAdapter::restart(const Profile& profile) {
    m_engine.restart(profile);
}

void EnginePageAdapter::forceQuit(const Profile& profile) {
    m_engine.forceQuit(profile);
}

void EnginePageAdapter::bringToFront(const Profile& profile) {
    // Opening a running profile only shows and raises it; the check keeps a stopped one from being launched.
    if (m_engine.isRunning(profile))
        m_engine.open(profile);
}

} // namespace quorvel
