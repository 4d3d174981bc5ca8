#pragma once

#include "hang_deadline.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// For tests of code that must never wait or loop for good on what other programs leave around: a test that would
// hang fails instead.
namespace quorvel::testsupport {

// Runs the work on a thread of its own and tells whether it ended within the limit. Work that has not ended by then
// is left to run on (so it must own everything it touches), and the test fails on the answer instead of hanging.
bool endsWithin(std::chrono::milliseconds limit, std::function<void()> work);

// Frees what waits to open one of the named pipes for reading: from the deadline on, and until the rescue goes, it
// opens each pipe for writing and closes it again every few milliseconds, so a reader waiting in its open goes on and
// reads the end of the file. A test holds one while it does what must never wait on the pipes, and checks `freed`.
class PipeRescue final {
public:
    explicit PipeRescue(QStringList pipes,
                        std::chrono::milliseconds deadline = std::chrono::milliseconds(hangDeadlineMs));
    ~PipeRescue();
    PipeRescue(const PipeRescue&) = delete;
    PipeRescue& operator=(const PipeRescue&) = delete;

    // Whether a reader was waiting in its open of a pipe once the deadline had passed. A reader freed by a pass of
    // the rescue may go on before the pass has noted it: the answer waits for the pass to end.
    bool freed() const {
        const std::lock_guard lock(m_mutex);
        return m_freed;
    }

private:
    void run(std::chrono::milliseconds deadline);

    QStringList m_pipes;
    std::atomic<bool> m_freed = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace quorvel::testsupport
