/*
 * Bounds waits that could hang a test, either by abandoning the work on a detached thread or by
 * freeing readers stuck opening a pipe. The rescue thread shares its stop flag and result with the
 * owner under one mutex.
 */
#include "hang_guard.h"

#include <QFile>

#include <fcntl.h>
#include <future>
#include <memory>
#include <unistd.h>

namespace quorvel::testsupport {

bool endsWithin(std::chrono::milliseconds limit, std::function<void()> work) {
    // Shared with the detached thread, which may set its result long after this call has given up
    // and returned.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread([done, work = std::move(work)] {
        try {
            work();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    }).detach();
    if (ended.wait_for(limit) != std::future_status::ready)
        return false;
    // Rethrows in the caller whatever the work threw, so an exception is not taken for a normal
    // end.
    ended.get();
    return true;
}

PipeRescue::PipeRescue(QStringList pipes, std::chrono::milliseconds deadline)
    : m_pipes(std::move(pipes)), m_thread([this, deadline] { run(deadline); }) {}

PipeRescue::~PipeRescue() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopped.notify_all();
    m_thread.join();
}

void PipeRescue::run(std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_mutex);
    // The wait releases the mutex, so freed() can answer between passes but not during one.
    if (m_stopped.wait_for(lock, deadline, [this] { return m_stop; }))
        return;
    do {
        for (const QString& pipe : m_pipes) {
            // Without blocking: this succeeds only while a reader has the pipe open or waits to.
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_freed = true;
                ::close(fd);
            }
        }
    } while (!m_stopped.wait_for(lock, std::chrono::milliseconds(5), [this] { return m_stop; }));
}

} // namespace quorvel::testsupport
