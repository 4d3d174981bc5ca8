#pragma once

#include <QtGlobal>

#include <optional>

namespace quorvel {

// The desktop's window focus, as far as the running-applications list needs it.
class WindowActivation {
public:
    WindowActivation() = default;
    WindowActivation(const WindowActivation&) = delete;
    WindowActivation& operator=(const WindowActivation&) = delete;
    virtual ~WindowActivation() = default;

    // The process that owns the focused window; none when no window is focused or there is no display.
    virtual std::optional<qint32> activeProcess() = 0;
    // Shows and raises every window of the process; false when it has none or there is no display.
    virtual bool activateProcess(qint32 pid) = 0;
};

} // namespace quorvel
