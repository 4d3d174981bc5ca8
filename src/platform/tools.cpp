/*
 * Resolves tools to paths and runs programs while the caller waits. path looks first in a
 * process-wide table that setPath fills, then falls back to a path worked out on each call; run
 * takes a program as given and does not consult the table itself.
 */
#include "platform/tools.h"

#include "platform/child_lifetime.h"
#include "platform/user_account.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>

namespace quorvel::tools {
namespace {

QHash<Tool, QString>& overrides() {
    static QHash<Tool, QString> table;
    return table;
}

QString besideApp(const char* name) {
    // Qt knows this folder only once the application object exists, so the helpers' paths must not
    // be asked for before that.
    return QCoreApplication::applicationDirPath() + u'/' + QString::fromLatin1(name);
}

QString builtInPath(Tool tool) {
    switch (tool) {
    case Tool::codesign:
        return besideApp("quorvel-codesign");
    case Tool::iconutil:
        return besideApp("quorvel-iconutil");
    case Tool::xattr:
        return besideApp("quorvel-xattr");
    case Tool::defaults:
        return besideApp("quorvel-defaults");
    case Tool::open:
        return besideApp("quorvel-open");
    case Tool::loginShell:
        return account::databaseShell().value_or(QStringLiteral("/bin/sh"));
    case Tool::terminal:
        return QStringLiteral("/usr/bin/x-terminal-emulator");
    case Tool::xdgOpen:
        return QStringLiteral("/usr/bin/xdg-open");
    }
    return {};
}

} // namespace

QString path(Tool tool) {
    // A tool without an entry gives an empty string here, which setPath never stores, so empty can
    // stand for not overridden.
    const QString custom = overrides().value(tool);
    return custom.isEmpty() ? builtInPath(tool) : custom;
}

void setPath(Tool tool, const QString& path) {
    if (path.isEmpty())
        overrides().remove(tool);
    else
        overrides().insert(tool, path);
}

void restoreBuiltInPaths() {
    overrides().clear();
}

int run(const QString& program, const QStringList& arguments) {
    QProcess process;
    endWithThisApp(process);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted())
        return -1;
    // Ends the program's standard input, so one that reads it sees end of file instead of waiting
    // for more.
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace quorvel::tools
