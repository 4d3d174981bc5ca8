#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// Which script of a bundle a process runs. A process is taken for a script app only on proof: its executable is the
// interpreter the script's "#!" line names, and the script is the argument that interpreter took as its script. A
// viewer, editor or `tail -f` of the script has the script as an argument too, and is never taken for the app.
namespace quorvel::proc {

// A script's "#!" line as the kernel reads it: the interpreter, and the one argument the line may add (empty when
// it adds none).
struct Shebang {
    QByteArray interpreter;
    QByteArray argument;
    friend bool operator==(const Shebang&, const Shebang&) = default;
};
// The line at the start of a file's first bytes; none when they do not start with "#!" and an absolute interpreter
// path (a relative one names a different program from each folder it is started in).
std::optional<Shebang> parseShebang(QByteArrayView head);

// One way a script with a given "#!" line comes to run: the program the process's executable then is, and the
// arguments that program was given between its own name and the script.
struct ScriptLaunch {
    // An absolute path, or a bare name that env looked up in the PATH of the process.
    QByteArray program;
    QList<QByteArray> leading;
    friend bool operator==(const ScriptLaunch&, const ScriptLaunch&) = default;
};
// The interpreter itself, given the line's argument; and, for "/usr/bin/env NAME" or "/usr/bin/env -S NAME ARGS", also
// the program env goes on to run. Lines env would read with quotes, escapes, variables or options of its own give
// the interpreter alone: what env would run from them is not followed.
QList<ScriptLaunch> scriptLaunches(const Shebang& shebang);

// The position in a command line of the script a program takes: after the program's name, the leading arguments
// when they are there, and the program's own options (up to a "--").
qsizetype scriptPosition(const QList<QByteArray>& commandLine, const QList<QByteArray>& leading);

// The script of a bundle that the process runs: the first argument after the program that names a file in a bundle's
// "Contents/MacOS" (tested as a path before anything is opened), read only when it is a regular file and without
// waiting, whose "#!" line proves the process runs it. `executable` is the target of the process's "exe" link. None
// for every other process.
std::optional<QString> bundledScript(qint32 pid, QByteArrayView executable, const QList<QByteArray>& commandLine);

} // namespace quorvel::proc
