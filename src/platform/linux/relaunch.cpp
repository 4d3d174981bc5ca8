#include "platform/relaunch.h"

#include "platform/linux/spawn.h"

#include <QCoreApplication>

namespace quorvel {

void relaunchWhenThisProcessEnds(const QString& executable) {
    startWhenProcessEnds(QCoreApplication::applicationPid(), executable);
}

void startWhenProcessEnds(qint64 pid, const QString& executable) {
    // A small shell waits for the process to be gone or a zombie (a parent that never reaps would otherwise keep it
    // waiting for good), then becomes the new program. Both values go in as arguments, never into the script.
    static const QString script = QStringLiteral(
        "while state=$(sed 's/.*) \\(.\\).*/\\1/' \"/proc/$1/stat\" 2>/dev/null) && [ -n \"$state\" ] && "
        "[ \"$state\" != Z ]; do sleep 0.2; done; exec \"$2\"");
    proc::spawn(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), script, QStringLiteral("quorvel-relaunch"), QString::number(pid), executable},
                proc::overlaidEnvironment({}));
}

} // namespace quorvel
