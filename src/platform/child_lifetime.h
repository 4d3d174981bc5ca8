#pragma once

#include <sys/types.h>

class QProcess;

namespace quorvel {

// In a child between fork and exec: has the kernel kill it once the process that forked it (pid parent) ends, and
// ends it at once when that process ended before the request took hold. Only calls that are safe there.
void endWithParent(pid_t parent) noexcept;

// Makes each start of the process a helper that ends with this app, killed or not, rather than working on for
// nobody. The kernel ties this to the thread that starts it, so the thread must wait for the helper to end, as every
// synchronous run of a helper does.
void endWithThisApp(QProcess& process);

} // namespace quorvel
