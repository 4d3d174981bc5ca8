/*
 * Finds the app's own bundle and its Info.plist by matching the executable's path against the
 * macOS bundle layout, without looking at the disk.
 */
#include "platform/main_bundle.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace quorvel {

QString mainBundlePath() {
    const QString executable = QCoreApplication::applicationFilePath();
    static const QString inBundle = QStringLiteral(".app/Contents/MacOS/");
    const qsizetype at = executable.lastIndexOf(inBundle);
    // A slash after the marker means the executable sits deeper than MacOS/, so its bundle is not
    // taken as the app's own.
    if (at >= 0 && executable.indexOf(u'/', at + inBundle.size()) < 0)
        return executable.left(at + 4);
    return executable;
}

QString mainBundleInfoPath() {
    const QString bundle = mainBundlePath();
    if (bundle.endsWith(QStringLiteral(".app")))
        return bundle + QStringLiteral("/Contents/Info.plist");
    return QFileInfo(bundle).absolutePath() + QStringLiteral("/../Quorvel.app/Contents/Info.plist");
}

} // namespace quorvel
