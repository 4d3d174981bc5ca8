#include "runtime/shell/terminal_launcher.h"

#include "platform/background.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/detached_process.h"
#include "platform/system_beep.h"
#include "platform/tools.h"
#include "profiles/app_paths.h"
#include "profiles/failure_text.h"
#include "profiles/profile.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/shell/profile_variables.h"
#include "runtime/shell/shell_script.h"

#include <QStringList>

#include <cerrno>

namespace quorvel {
namespace {

// The name as the terminal may be given it: a line break (CR LF as one) or tab as a space, every other control
// character (C0, DEL and C1) left out, so that a name, which may come from another machine, sets no title and sends
// no sequence of its own.
QString printableName(const QString& name) {
    QString printable;
    printable.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (c == u'\r' && i + 1 < name.size() && name.at(i + 1) == u'\n')
            continue;
        if (c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\u0085')
            printable += u' ';
        else if (c >= 0x20 && (c < 0x7f || c > 0x9f))
            printable += QChar(c);
    }
    return printable;
}

// Writes the script and hands it to the terminal.
void startTerminal(const Profile& profile, const std::optional<QString>& claude, const InheritedEnvironment& inherited,
                   const std::function<void(const QString&)>& postNotice) {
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
        startDetached(terminal, {QStringLiteral("-e"), script}, inherited.cleared, inherited.restored);
    } catch (const Error& error) {
        const QString reason = error.code() == ENOENT
                                   ? QStringLiteral("no terminal program was found (%1).").arg(terminal)
                                   : failureText(error);
        postNotice(QStringLiteral("Couldn't open Claude Code for “") + profile.name +
                   QStringLiteral("” in a terminal: ") + reason);
        // The notice waits for the main window; a click in the menu-bar window needs an answer now.
        systemBeep();
    }
}

} // namespace

QString terminalScript(const Profile& profile, const std::optional<QString>& claudePath) {
    const QString name = printableName(profile.name);
    QString title = name;
    title.remove(u'\'');
    return QStringList{
               QStringLiteral("#!/bin/zsh -il"),
               exportLines(profile),
               // The name is an argument, never the format, so its percent signs and backslashes print as they stand.
               QStringLiteral("printf '\\033]0;%s\\007' ") + shellQuote(QStringLiteral("Claude Code · ") + title),
               QStringLiteral("cd ") + shellQuote(paths::homeURL()),
               QStringLiteral("clear"),
               QStringLiteral("echo -E ") + shellQuote(QStringLiteral("Claude Code — profile: ") + name),
               shellQuote(claudePath.value_or(QStringLiteral("claude"))),
               QStringLiteral("exec zsh -il"),
           }
               .join(u'\n') +
           u'\n';
}

void openClaudeCodeInTerminal(const Profile& profile, const QList<Profile>& profiles, QObject* context,
                              std::function<void(const QString&)> postNotice, std::function<void()> done) {
    files::tryCreateFolders(profile.codeDir);
    // The scripts carry the profile's variables.
    files::tryCreatePrivateFolder(paths::terminalURL());
    struct Found {
        std::optional<QString> claude;
        InheritedEnvironment inherited;
    };
    runInBackground(
        context,
        [ours = ownEnvironment(), profiles] {
            return Found{claudeCLIPath(), inheritedEnvironment(ours, profiles)};
        },
        [profile, postNotice, done](const Found& found) {
            startTerminal(profile, found.claude, found.inherited, postNotice);
            if (done)
                done();
        },
        [done](const QString& message) {
            qWarning("Looking for the claude tool failed: %s", qUtf8Printable(message));
            systemBeep();
            if (done)
                done();
        });
}

} // namespace quorvel
