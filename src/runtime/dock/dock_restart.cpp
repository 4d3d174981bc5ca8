#include "runtime/dock/dock_restart.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/tools.h"

#include <QStandardPaths>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <optional>
#include <pwd.h>
#include <unistd.h>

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

// killall on its own would reach every user's Dock when run as root; only this user's is ours to end, so without a
// user name there is nothing to run.
std::optional<QStringList> killallArguments() {
    const passwd* user = ::getpwuid(::geteuid());
    if (!user || !user->pw_name || !*user->pw_name)
        return std::nullopt;
    return QStringList{QStringLiteral("-q"), QStringLiteral("-u"), QString::fromLocal8Bit(user->pw_name),
                       QStringLiteral("Dock")};
}

} // namespace

void restartDock() {
    ++restarts;
    if (const std::optional<QString> cache = iconCachePath())
        files::tryRemoveItem(*cache);
    const std::optional<QStringList> arguments = killallArguments();
    if (!arguments)
        return;
    // The pool's thread waits for killall and reaps it, so the caller never does.
    QThreadPool::globalInstance()->start(
        [program = tools::path(tools::Tool::killall), arguments = *arguments] { tools::run(program, arguments); });
}

int dockRestartCount() {
    return restarts.load();
}

} // namespace quorvel
