#include "runtime/dock/dock_restart.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/tools.h"

#include <QStandardPaths>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <pwd.h>
#include <unistd.h>

namespace quorvel {
namespace {

std::atomic<int> restarts = 0;

QString iconCachePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/com.apple.dock.iconcache");
}

// killall on its own would reach every user's Dock when run as root; only this user's is ours to end.
QStringList killallArguments() {
    QStringList arguments{QStringLiteral("-q")};
    if (const passwd* user = ::getpwuid(::geteuid()))
        arguments << QStringLiteral("-u") << QString::fromLocal8Bit(user->pw_name);
    arguments << QStringLiteral("Dock");
    return arguments;
}

} // namespace

void restartDock() {
    ++restarts;
    files::tryRemoveItem(iconCachePath());
    // The pool's thread waits for killall and reaps it, so the caller never does.
    QThreadPool::globalInstance()->start([program = tools::path(tools::Tool::killall), arguments = killallArguments()] {
        tools::run(program, arguments);
    });
}

int dockRestartCount() {
    return restarts.load();
}

} // namespace quorvel
