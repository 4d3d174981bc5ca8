#include "platform/main_bundle.h"

#include <QCoreApplication>

namespace quorvel {

QString mainBundlePath() {
    const QString executable = QCoreApplication::applicationFilePath();
    static const QString inBundle = QStringLiteral(".app/Contents/MacOS/");
    const qsizetype at = executable.lastIndexOf(inBundle);
    if (at >= 0 && executable.indexOf(u'/', at + inBundle.size()) < 0)
        return executable.left(at + 4);
    return executable;
}

} // namespace quorvel
