#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// The desktop's own tools run on the entries we write, in this test's home.
namespace quorvel::testsupport {

// What desktop-file-validate says about the entry: empty when it passes without an error, warning or hint.
QString validationReport(const QString& entryPath);

// The environment the desktop's tools see: this test's home and its XDG folders, no desktop session.
QMap<QString, QString> desktopEnvironment();

// Starts the entry through the real "gio launch" with the arguments, and the variables given added to the desktop's
// environment; gives gio's exit code.
int gioLaunch(const QString& entryPath, const QStringList& arguments = {}, const QMap<QString, QString>& extra = {});

// The arguments a recorder (writeRecorder) was started with, once it has run; fails the test when it never does.
QList<QByteArray> recordedArguments(const QString& folder);

} // namespace quorvel::testsupport
