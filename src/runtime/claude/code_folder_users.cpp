/*
 * Searches the running processes for one that uses a given Claude Code folder, and words the
 * result for the user.
 */
#include "runtime/claude/code_folder_users.h"

#include "platform/process_record.h"
#include "runtime/claude/process_inspection.h"
#include "runtime/engine/data_folder.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace quorvel {

using namespace Qt::StringLiterals;

std::optional<CodeFolderUser> findCodeFolderUser(const QString& codeDir) {
    const qint32 own = qint32(QCoreApplication::applicationPid());
    const QString key = u"CLAUDE_CONFIG_DIR"_s;
    for (const qint32 pid : allProcessIds()) {
        if (pid == own)
            continue;
        // Another user's process cannot be read, and cannot write into our folders either.
        const std::optional<ProcessArgsAndEnv> process = processArgsAndEnv(pid);
        // The variable must be present before its value is compared, so a process that does not
        // set it never counts as a user of the folder.
        if (!process || !process->env.contains(key) || !sameFolder(process->env.value(key), codeDir))
            continue;
        // A first argument "/usr/local/bin/claude" gives "claude"; without arguments the name
        // stays empty and describe falls back to the process number alone.
        return CodeFolderUser{pid, process->args.isEmpty() ? QString() : QFileInfo(process->args.first()).fileName()};
    }
    return std::nullopt;
}

QString describe(const CodeFolderUser& user) {
    const QString process = u"process %1"_s.arg(user.pid);
    return user.program.isEmpty() ? process : u"“%1” (%2)"_s.arg(user.program, process);
}

} // namespace quorvel
