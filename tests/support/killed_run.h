#pragma once

#include <functional>

namespace quorvel::testsupport {

// Runs body in a forked child (a copy of this process at the call, as runUnprivileged makes) that is to end by a
// SIGKILL in the middle of its work, the way an app ends that nothing could catch: body arranges for cutOff to be
// called at the moment the test picks. True when the child ended so; a body that returned, threw or was still running
// after timeoutMs fails the test.
bool runUntilKilled(const std::function<void()>& body, int timeoutMs = 60000);

// In such a child: ends the whole process at once, all its threads with it.
[[noreturn]] void cutOff();

} // namespace quorvel::testsupport
