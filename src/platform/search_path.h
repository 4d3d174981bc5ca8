#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The search path (PATH) given to programs we start when ours is not the session's.
namespace quorvel::searchpath {

// A search path a shell printed, checked: none when it holds a control character (an escape sequence a startup file
// printed), else its absolute folders in their order, with empty and relative entries (the current folder, which no
// program we start should search) left out; none when no folder is left.
std::optional<QString> checked(const QString& text);

// The search path the system gives a login by its own word: PATH from /etc/environment, else ENV_SUPATH (for the
// superuser) or ENV_PATH from /etc/login.defs, else the system's built-in default. Never none.
QString systemDefault();

// The search path followed by every folder of the other one it lacks.
QString withFoldersOf(const QString& path, const QString& other);

// The last PATH an /etc/environment text assigns ("PATH=…", its value perhaps in quotes), checked.
std::optional<QString> inEnvironmentFile(const QByteArray& text);

// The value of the key ("ENV_PATH" or "ENV_SUPATH") in an /etc/login.defs text, with or without "PATH=", checked.
std::optional<QString> inLoginDefs(const QByteArray& text, const QByteArray& key);

} // namespace quorvel::searchpath
