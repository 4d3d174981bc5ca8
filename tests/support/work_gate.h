#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quorvel::testsupport {

// Holds slow work at one point, on whatever thread it runs, until the test opens the gate: what must go on while
// the work is held is checked in between, whichever thread is quicker. A gate never opened lets the work go after a
// generous deadline, so that a test whose main thread is the one held ends instead of hanging; waitedOut() then
// tells it so.
class WorkGate final {
public:
    // Called by the held work.
    void pass() {
        std::unique_lock lock(m_mutex);
        ++m_arrivals;
        m_changed.notify_all();
        if (!m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_open; }))
            m_waitedOut = true;
    }

    void open() {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    // How often work reached the gate.
    int arrivals() const {
        const std::lock_guard lock(m_mutex);
        return m_arrivals;
    }

    // Work went on because nobody opened the gate in time.
    bool waitedOut() const {
        const std::lock_guard lock(m_mutex);
        return m_waitedOut;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_waitedOut = false;
    int m_arrivals = 0;
};

} // namespace quorvel::testsupport
