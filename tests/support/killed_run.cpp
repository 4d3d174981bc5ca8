/*
 * Forks a child to run the body and accepts only death by SIGKILL as success. The parent polls for
 * the child's end and turns every other outcome into a test failure.
 */
#include "killed_run.h"

#include "forked_child.h"

#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::testsupport {

void cutOff() {
    ::raise(SIGKILL);
    ::_exit(99);
}

bool runUntilKilled(const std::function<void()>& body, int timeoutMs) {
    const pid_t child = forkTestChild();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (child == 0) {
        // An exception must not leave this block, or the child would unwind into the parent's test
        // code and go on running it.
        try {
            body();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "The body to cut off threw: %s\n", error.what());
        }
        // Not cut off: the exit handlers belong to the parent (the temporary home's removal among them).
        ::_exit(3);
    }
    int status = 0;
    // Polling without blocking keeps the parent's event loop running and lets the timeout take
    // effect.
    const bool ended = QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, timeoutMs);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ADD_FAILURE() << "The body to cut off was still running after " << timeoutMs << " ms";
        return false;
    }
    // A normal exit, such as the 3 above, or another signal, such as a crash, is not the cut the
    // test asked for.
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
        ADD_FAILURE() << "The body to cut off ended without being cut off (status " << status << ")";
        return false;
    }
    return true;
}

} // namespace quorvel::testsupport
