#include "platform/child_lifetime.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace quorvel {

void endWithParent(pid_t parent) noexcept {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended between the fork and the request: the child then has another parent already, and
    // no signal would ever come.
    if (::getppid() != parent)
        ::_exit(127);
}

void endWithThisApp(QProcess& process) {
    process.setChildProcessModifier([parent = ::getpid()] { endWithParent(parent); });
}

} // namespace quorvel
