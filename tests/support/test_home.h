#pragma once

#include <QByteArray>
#include <QString>

// Every test process runs in a temporary home of its own, set up before anything reads the environment.
namespace quorvel::testsupport {

// The temporary home folder (symbolic links resolved).
QString home();

// Makes the folder this process's home: HOME, the XDG folders inside it, an offscreen Qt and no display. Must run
// before Qt or the code under test reads the environment. Gives the home's path with symbolic links resolved.
QString enterTemporaryHome(const QString& folder);

// Creates a file with its missing parent folders and the given content.
void writeFile(const QString& path, const QByteArray& content = {});

// Creates a folder with its missing parents and returns its path.
QString makeFolder(const QString& path);

// Creates a symbolic link at link that points to target, with the link's missing parent folders.
void makeLink(const QString& target, const QString& link);

// The content of a file; fails the test when it cannot be read.
QByteArray readFile(const QString& path);

} // namespace quorvel::testsupport
