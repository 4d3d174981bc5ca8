#pragma once

#include "platform/unique_fd.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace quorvel::testsupport {

// A D-Bus address whose socket takes every connection and never says a word, as a bus whose daemon hangs: a client
// that waits for it to answer waits for good. From the deadline on it hangs up on every client, so that a test whose
// subject waits on it ends and can fail; `hungUp` then tells whether a client was still waiting. Ended with the
// object.
class SilentBus final {
public:
    explicit SilentBus(std::chrono::milliseconds deadline = std::chrono::seconds(30));
    ~SilentBus();
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    QByteArray address() const { return m_address; }
    // How many connections it has taken.
    int connections() const { return m_connections; }
    // Whether a client was still connected, waiting, when the deadline came.
    bool hungUp() const { return m_hungUp; }

private:
    void run(std::chrono::milliseconds deadline);

    QByteArray m_address;
    UniqueFd m_listener;
    UniqueFd m_stopRead;
    UniqueFd m_stopWrite;
    std::atomic<int> m_connections = 0;
    std::atomic<bool> m_hungUp = false;
    std::thread m_thread;
};

} // namespace quorvel::testsupport
