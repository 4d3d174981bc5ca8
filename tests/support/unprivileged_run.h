#pragma once

#include <QByteArray>

#include <functional>

// CI runs the tests as root, whose capabilities let it write into read-only folders and remove what lies in them:
// a clean-up that fails for every normal user passes there. These helpers run a test's subject the way a normal
// user's process meets the file system.
namespace quorvel::testsupport {

// Whether this process may ignore file permissions (root's CAP_DAC_OVERRIDE).
bool hasFileOverride();

// Runs body in a forked child without root's power over file permissions (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and
// CAP_FOWNER dropped, for programs it starts too) and over other processes' /proc files (CAP_SYS_PTRACE); as a
// normal user the child simply runs. What body reports
// (EXPECT_*, ASSERT_*) counts for the calling test, at the body's own file and line, fatal failures as fatal ones, so
// a caller can wrap the call in ASSERT_NO_FATAL_FAILURE. A body that throws, crashes or is still running after
// timeoutMs fails the test. The child is a copy of this process at the call: it sees the test's home and objects, and
// whatever it changes in memory stays in the child. The shared thread pool is emptied before the fork, because a
// child inherits no threads.
void runUnprivileged(const std::function<void()>& body, int timeoutMs = 60000);

// The same for a body that hands a value back, such as an error message the test then checks; empty when the body
// failed.
QByteArray unprivilegedValue(const std::function<QByteArray()>& body, int timeoutMs = 60000);

} // namespace quorvel::testsupport
