#pragma once

#include <csignal>
#include <sys/resource.h>

namespace quorvel::testsupport {

// While it lives, no file of this process may grow past the given size, as on a full disk: a write beyond it
// fails with EFBIG. Unlike file modes, the limit binds root too, so it forces a failed write in CI.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // Past the limit the kernel also sends SIGXFSZ, which would end the test.
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

} // namespace quorvel::testsupport
