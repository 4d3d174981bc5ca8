/*
 * Forwards to KeepAwake and relays its activeChanged. The lock is granted later, so active() can
 * still be false after start(), until that signal comes.
 */
#include "services/profile_services/keep_awake_control.h"

#include "services/keep_awake/keep_awake.h"

namespace quorvel {

KeepAwakeAdapter::KeepAwakeAdapter(KeepAwake& keepAwake, QObject* parent)
    : KeepAwakeControl(parent), m_keepAwake(keepAwake) {
    connect(&m_keepAwake, &KeepAwake::activeChanged, this, &KeepAwakeControl::activeChanged);
}

bool KeepAwakeAdapter::active() const {
    return m_keepAwake.active();
}

void KeepAwakeAdapter::start(std::optional<int> minutes) {
    m_keepAwake.start(minutes);
}

void KeepAwakeAdapter::stop() {
    m_keepAwake.stop();
}

} // namespace quorvel
