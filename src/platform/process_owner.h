#pragma once

#include "platform/running_application.h"

namespace quorvel {

// Whether the application's process belongs to the user this app runs as: its real user id is our effective one.
// False once the process has ended or its id passed to another process. Run as root, this app may signal every
// user's processes, so what it ends on its own account it first checks to be its own.
bool runsAsThisUser(const RunningApplication& app);

} // namespace quorvel
