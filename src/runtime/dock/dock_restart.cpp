#include "runtime/dock/dock_restart.h"

#include "platform/file_ops.h"
#include "platform/process_owner.h"
#include "platform/workspace.h"
#include "runtime/dock/dock_list.h"

#include <QStandardPaths>
#include <QThreadPool>

#include <atomic>
#include <limits>
#include <memory>
#include <optional>

namespace quorvel {
namespace {

std::atomic<int> restarts = 0;

// None when there is no cache folder: removing a path relative to the current folder would hit the wrong item.
std::optional<QString> iconCachePath() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return std::nullopt;
    return cache + QStringLiteral("/com.apple.dock.iconcache");
}

// Only a process proven to be this user's Dock is ended: a running application whose bundle identifier is the one
// the Dock's preferences domain bears, signalled by process id and start time. A program that merely bears the name
// "Dock" is a user's own and may hold unsaved work, and a process that took over a Dock's id is not the Dock.
void endThisUsersDock() {
    // A workspace of its own for this one look: the app's workspace belongs to the main thread. It is never polled.
    const std::unique_ptr<Workspace> workspace = createWorkspace(std::numeric_limits<int>::max());
    for (const RunningApplication& app : workspace->runningApplications()) {
        if (app.bundleIdentifier == QLatin1String(dockDomainName) && runsAsThisUser(app))
            workspace->terminate(app);
    }
}

} // namespace

void restartDock() {
    ++restarts;
    if (const std::optional<QString> cache = iconCachePath())
        files::tryRemoveItem(*cache);
    // Reading the process table takes a while; the caller never waits for it.
    QThreadPool::globalInstance()->start(endThisUsersDock);
}

int dockRestartCount() {
    return restarts.load();
}

} // namespace quorvel
