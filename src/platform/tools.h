#pragma once

#include <QString>
#include <QStringList>

// The command-line tools the app runs. Each has one path in a table that tests may point elsewhere; on Linux the
// project builds its own "codesign", "iconutil", "xattr", "defaults" and "open" helpers, which sit beside the app's
// executable.
namespace quorvel::tools {

// loginShell is the shell the user database names for the user (/bin/sh when it names none), which the user's
// terminals start. xdgOpen is the desktop's own handler of links and files: a generated script that only hands a link
// over names it by its absolute path, which stays valid when this app moves (the helpers move with the app).
enum class Tool { codesign, iconutil, xattr, defaults, open, loginShell, terminal, xdgOpen };

QString path(Tool tool);

// Points a tool at another program; an empty path restores the built-in one.
void setPath(Tool tool, const QString& path);
// Points every tool back at its built-in program.
void restoreBuiltInPaths();

// Runs a program to its end with the given arguments, without a shell and with its output discarded. Gives its exit
// status, or -1 when it cannot be started or does not exit normally.
int run(const QString& program, const QStringList& arguments);

} // namespace quorvel::tools
