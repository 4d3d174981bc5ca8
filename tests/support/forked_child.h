#pragma once

#include <sys/types.h>

namespace quorvel::testsupport {

// Forks a copy of this process for a test to run work in, as fork() does (the child gets 0), with what that copy
// needs to run Qt code that starts threads: no pool threads, not even ending ones, whose locks (the allocator's among
// them) the child would find held for good, nothing buffered that both would write, and no glib dispatcher in threads
// the child starts (another thread may have held glib's allocator lock at the fork, and the child would wait on it for
// good).
pid_t forkTestChild();

} // namespace quorvel::testsupport
