#include "runtime/shell/profile_variables.h"

#include "platform/search_path.h"
#include "platform/session_bus.h"
#include "platform/user_account.h"
#include "profiles/profile.h"
#include "runtime/shell/login_shell.h"
#include "runtime/shell/shell_script.h"

#include <QProcessEnvironment>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

const QString homeKey = u"HOME"_s;
const QString pathKey = u"PATH"_s;

// The PATH the user's login shell sets up when it starts without the cleared variables, from the system's default
// (which zsh, for one, would otherwise replace with its own built-in one), with every folder of that default.
QString sessionSearchPath(const QMap<QString, QString>& ours, const InheritedEnvironment& inherited) {
    const QString fallback = searchpath::systemDefault();
    QProcessEnvironment environment;
    for (auto it = ours.cbegin(); it != ours.cend(); ++it)
        if (!inherited.cleared.contains(it.key()))
            environment.insert(it.key(), it.value());
    // Its startup files are found through HOME.
    for (auto it = inherited.restored.cbegin(); it != inherited.restored.cend(); ++it)
        environment.insert(it.key(), it.value());
    environment.insert(pathKey, fallback);
    // Asked through a program rather than the shell's own syntax, which differs from shell to shell.
    const std::optional<QString> answer =
        loginShellAnswer(u"/usr/bin/printenv PATH"_s, loginShellTimeLimit, environment);
    const std::optional<QString> path = answer ? searchpath::checked(*answer) : std::nullopt;
    return path ? searchpath::withFoldersOf(*path, fallback) : fallback;
}

} // namespace

QString profileVariablesRecord(const QStringList& names) {
    return names.join(u' ');
}

QSet<QString> profileVariablesIn(const QMap<QString, QString>& ours, const QList<Profile>& profiles) {
    const QString recordKey = QString::fromLatin1(profileVariablesKey);
    const QString profileKey = u"QUORVEL_PROFILE"_s;
    QSet<QString> names{u"CLAUDE_CONFIG_DIR"_s, profileKey, recordKey};
    if (const auto record = ours.constFind(recordKey); record != ours.cend()) {
        for (const QString& name : record->split(u' ', Qt::SkipEmptyParts))
            if (isExportableName(name))
                names.insert(name);
        return names;
    }
    if (const auto terminal = ours.constFind(profileKey); terminal != ours.cend()) {
        for (const Profile& profile : profiles)
            if (profile.name == *terminal)
                for (const QString& name : profile.environment().keys())
                    names.insert(name);
    }
    return names;
}

InheritedEnvironment inheritedEnvironment(const QMap<QString, QString>& ours, const QList<Profile>& profiles) {
    InheritedEnvironment inherited;
    inherited.cleared = profileVariablesIn(ours, profiles);
    // The address that keeps this process off an unreachable session bus is ours: the program finds its own bus.
    if (sessionBusDisabledHere())
        inherited.cleared.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (inherited.cleared.contains(homeKey))
        if (const std::optional<QString> home = account::databaseHome())
            inherited.restored.insert(homeKey, *home);
    if (inherited.cleared.contains(pathKey))
        inherited.restored.insert(pathKey, sessionSearchPath(ours, inherited));
    return inherited;
}

QMap<QString, QString> ownEnvironment() {
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    QMap<QString, QString> environment;
    for (const QString& name : system.keys())
        environment.insert(name, system.value(name));
    return environment;
}

} // namespace quorvel
