#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

// Keeps the system from going to sleep for lack of user activity; the display may still sleep.
class IdleInhibitor {
public:
    IdleInhibitor() = default;
    virtual ~IdleInhibitor() = default;
    IdleInhibitor(const IdleInhibitor&) = delete;
    IdleInhibitor& operator=(const IdleInhibitor&) = delete;

    // Takes a lock under a name the system shows in its list of what keeps it awake; returns its id (never 0), or
    // none when the system refused or has no such service.
    virtual std::optional<quint32> create(const QString& name) = 0;
    // Gives the lock back; an unknown id is ignored.
    virtual void release(quint32 id) = 0;
};

// The desktop's idle inhibitor: logind on the system bus, else the screensaver service on the session bus.
std::unique_ptr<IdleInhibitor> createIdleInhibitor();

} // namespace quorvel
