#include "runtime/shell/terminal_launcher.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/detached_process.h"
#include "platform/system_beep.h"
#include "platform/tools.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/shell/shell_script.h"

#include <QStringList>

namespace quorvel {
QString terminalScript(const Profile& profile, const std::optional<QString>& claudePath) {
    QString title = profile.name;
    title.remove(u'\'');
    return QStringList{
               QStringLiteral("#!/bin/zsh -il"),
               exportLines(profile),
               QStringLiteral("printf '\\033]0;Claude Code · ") + title + QStringLiteral("\\007'"),
               QStringLiteral("cd ") + shellQuote(paths::homeURL()),
               QStringLiteral("clear"),
               QStringLiteral("echo -E ") + shellQuote(QStringLiteral("Claude Code — profile: ") + profile.name),
               shellQuote(claudePath.value_or(QStringLiteral("claude"))),
               QStringLiteral("exec zsh -il"),
           }
               .join(u'\n') +
           u'\n';
}

void openClaudeCodeInTerminal(const Profile& profile) {
    files::tryCreateFolders(profile.codeDir);
    files::tryCreateFolders(paths::terminalURL());
    const std::optional<QString> claude = claudeCLIPath();
    const QString script = paths::terminalURL() + u'/' + paths::shortId(profile.id) + QStringLiteral(".command");
    try {
        files::writeAtomically(script, terminalScript(profile, claude).toUtf8());
        files::setMode(script, 0755);
    } catch (const Error&) {
        systemBeep();
        return;
    }
    // Whether the terminal starts is not reported back, as with any request to open a file.
    try {
        startDetached(tools::path(tools::Tool::terminal), {QStringLiteral("-e"), script});
    } catch (const Error&) {
    }
}

} // namespace quorvel
