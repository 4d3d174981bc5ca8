/*
 * Gives each profile a command of its own: a zsh script that exports the profile's variables and
 * then turns into claude. syncShellWrappers treats its list as complete. It writes the scripts,
 * refreshes existing app copies, and last removes the claude- entries whose names this run did not
 * produce.
 */
#include "runtime/shell/shell_wrappers.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "profiles/app_paths.h"
#include "profiles/profile.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/shell/shell_script.h"

#include <QDir>
#include <QSet>
#include <QStringList>

namespace quorvel {

QString claudeCommandName(const Profile& profile, const QList<Profile>& profiles) {
    const QString slug = profile.slug();
    // Every profile that shares a slug gets the suffix, so with two of slug "work" neither is
    // plain claude-work, and their order does not matter.
    const bool shared = std::any_of(profiles.cbegin(), profiles.cend(), [&](const Profile& other) {
        return other.id != profile.id && other.slug() == slug;
    });
    const QString name = QStringLiteral("claude-") + slug;
    return shared ? name + u'-' + paths::shortId(profile.id) : name;
}

// A non-empty QUORVEL_CLAUDE wins over the lookup, whose longer PATH does not reach claude itself.
QString shellWrapperScript(const Profile& profile) {
    return QStringList{
               QStringLiteral("#!/bin/zsh"),
               exportLines(profile),
               QStringLiteral("exec \"${QUORVEL_CLAUDE:-$(PATH=\"/opt/homebrew/bin:/usr/local/bin:$HOME/.local/bin:"
                              "$HOME/.claude/local:$PATH\" command -v claude)}\" \"$@\""),
           }
               .join(u'\n') +
           u'\n';
}

void syncShellWrappers(const QList<Profile>& profiles) {
    const QString bin = paths::binURL();
    // The wrappers carry the profiles' variables.
    files::tryCreatePrivateFolder(bin);

    QSet<QString> written;
    for (const Profile& profile : profiles) {
        const QString name = claudeCommandName(profile, profiles);
        // Noted before the write, so that a failed write leaves an earlier wrapper in place
        // instead of having it swept as stale.
        written.insert(name);
        const QString path = bin + u'/' + name;
        try {
            files::writeAtomicallyWhenChanged(path, shellWrapperScript(profile).toUtf8(), files::Access::OwnerOnly);
            files::setMode(path, 0700);
        } catch (const Error&) {
        }
    }

    for (const Profile& profile : profiles)
        if (files::exists(RuntimeManager::copyAppPath(profile)))
            RuntimeManager::writeProfileConfig(profile);

    const QStringList entries =
        QDir(bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (!entry.startsWith(QStringLiteral("claude-")) || written.contains(entry))
            continue;
        files::tryRemoveItem(bin + u'/' + entry);
    }
}

} // namespace quorvel
