/*
 * Passes each action straight to the engine and relays its runningChanged; the engine is held by
 * reference and must outlive this object.
 */
#include "services/profile_services/engine_runner.h"

#include "runtime/engine/engine.h"

namespace quorvel {

EngineRunner::EngineRunner(Engine& engine, QObject* parent) : ProfileRunner(parent), m_engine(engine) {
    connect(&m_engine, &Engine::runningChanged, this, &ProfileRunner::runningChanged);
}

QSet<QUuid> EngineRunner::runningIds() const {
    // Both key iterators must come from one map, so it is kept in a local.
    const RunningMap running = m_engine.running();
    return QSet<QUuid>(running.keyBegin(), running.keyEnd());
}

void EngineRunner::open(const Profile& profile) {
    m_engine.open(profile);
}

void EngineRunner::quit(const Profile& profile) {
    m_engine.quit(profile);
}

void EngineRunner::openAll() {
    m_engine.openAll();
}

void EngineRunner::quitAll() {
    m_engine.quitAll();
}

} // namespace quorvel
