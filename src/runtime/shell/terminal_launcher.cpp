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

#include <cerrno>

namespace quorvel {
QString terminalScript(const Profile& profile, const std::optional<QString>& claudePath) {
    QString title = profile.name;
    title.remove(u'\'');
    return QStringList{
               QStringLiteral("#!/bin/zsh -il"),
               exportLines(profile),
               // The name is an argument, never the format, so its percent signs and backslashes print as they stand.
               QStringLiteral("printf '\\033]0;%s\\007' ") + shellQuote(QStringLiteral("Claude Code · ") + title),
               QStringLiteral("cd ") + shellQuote(paths::homeURL()),
               QStringLiteral("clear"),
               QStringLiteral("echo -E ") + shellQuote(QStringLiteral("Claude Code — profile: ") + profile.name),
               shellQuote(claudePath.value_or(QStringLiteral("claude"))),
               QStringLiteral("exec zsh -il"),
           }
               .join(u'\n') +
           u'\n';
}

void openClaudeCodeInTerminal(const Profile& profile, const QList<Profile>& profiles,
                              const std::function<void(const QString&)>& postNotice) {
    files::tryCreateFolders(profile.codeDir);
    // The scripts carry the profile's variables.
    files::tryCreatePrivateFolder(paths::terminalURL());
    const std::optional<QString> claude = claudeCLIPath();
    const QString script = paths::terminalURL() + u'/' + paths::shortId(profile.id) + QStringLiteral(".command");
    try {
        files::writeAtomically(script, terminalScript(profile, claude).toUtf8(), files::Access::OwnerOnly);
        files::setMode(script, 0700);
    } catch (const Error&) {
        systemBeep();
        return;
    }
    const QString terminal = tools::path(tools::Tool::terminal);
    try {
        startDetached(terminal, {QStringLiteral("-e"), script}, inheritedProfileVariables(profiles));
    } catch (const Error& error) {
        const QString reason = error.code() == ENOENT
                                   ? QStringLiteral("no terminal program was found (%1).").arg(terminal)
                                   : error.message();
        postNotice(QStringLiteral("Couldn't open Claude Code for “") + profile.name +
                   QStringLiteral("” in a terminal: ") + reason);
    }
}

} // namespace quorvel
