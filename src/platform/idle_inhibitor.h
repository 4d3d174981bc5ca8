#pragma once

#include <QString>

#include <functional>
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

    using Answer = std::function<void(std::optional<quint32> id)>;

    // Asks for a lock under a name the system shows in its list of what keeps it awake, and returns at once: a bus
    // that hangs must not hold up the app. answer gets the lock's id (never 0), or none when the system refused, has
    // no such service or did not answer in time; it runs later on this thread, and never once the inhibitor is gone.
    virtual void create(const QString& name, Answer answer) = 0;
    // Gives the lock back; an unknown id is ignored.
    virtual void release(quint32 id) = 0;
};

// The desktop's idle inhibitor: logind on the system bus, else the screensaver service on the session bus.
std::unique_ptr<IdleInhibitor> createIdleInhibitor();

} // namespace quorvel
