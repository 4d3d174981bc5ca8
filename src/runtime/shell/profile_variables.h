#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quorvel {

struct Profile;

// The variable in which a profile's generated scripts list the names of the variables they export, separated by
// spaces. A process started from one of them (this app, when it was started from a profile's terminal) reads it to
// know which of its variables are that profile's. It comes from the environment, so it only ever makes us leave
// variables out, never adds a value: a name in it that no script could have exported is ignored.
inline constexpr char profileVariablesKey[] = "QUORVEL_PROFILE_VARIABLES";

// The record's value for these exported names.
QString profileVariablesRecord(const QStringList& names);

// What of our own environment a process we start for a profile, or for none, must not inherit: CLAUDE_CONFIG_DIR,
// QUORVEL_PROFILE and the record always; the names the record lists, when a profile's script started us; without a
// record (a terminal of an earlier version, or a Claude started without a script), every variable the profile that
// QUORVEL_PROFILE names assigns now. Every other variable is the session's own and is kept, whatever any profile
// assigns to it.
QSet<QString> profileVariablesIn(const QMap<QString, QString>& ours, const QList<Profile>& profiles);

// Our own environment as a process we start for a profile, or for none, inherits it.
struct InheritedEnvironment {
    // Our variables it must not get.
    QSet<QString> cleared;
    // The session's own values of the cleared variables no process can do without, HOME and PATH, to lay over what
    // is left, beneath the profile's own variables.
    QMap<QString, QString> restored;
};

// The cleared variables of profileVariablesIn, with HOME given back from the user database and PATH from the user's
// login shell, run without the cleared variables, when they are among them. The PATH holds every folder of the
// system's default search path, and is that default alone when the shell gives no checked answer within its time
// limit. The shell blocks, so this is for a background task.
InheritedEnvironment inheritedEnvironment(const QMap<QString, QString>& ours, const QList<Profile>& profiles);

// This process's environment.
QMap<QString, QString> ownEnvironment();

} // namespace quorvel
