#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace quorvel::testsupport {

struct ShellResult {
    int exitCode = -1;
    QByteArray output;
};

// Runs a program to its end with a clean environment plus the given variables, and gives what it printed.
ShellResult runClean(const QString& program, const QStringList& arguments, const QMap<QString, QString>& env = {});

// Parses "NAME=value" records separated by NUL bytes, as `env -0` prints them.
QMap<QString, QString> parseEnvironment(const QByteArray& nulSeparated);

// A script standing in for a program: it writes its process id, its environment and then its arguments,
// NUL-separated, to "<folder>/pid", "<folder>/env" and "<folder>/args" and exits with status 0. Each file is renamed
// into place once complete, so a test that waits for "args" reads both whole.
QString writeRecorder(const QString& folder);

// Waits until the recorder in the folder has written its arguments and has ended: a program started apart from the
// test (by a desktop, a terminal) may still be on its way out once "args" is there, and would be left running on the
// test's home. False when it did not.
bool waitForRecorderEnd(const QString& folder);

} // namespace quorvel::testsupport
