/*
 * Builds the line by string work alone, without looking at the disk.
 */
#include "windows/settings/shell_line.h"

namespace quorvel {

QString shellLine(const QString& binFolder, const QString& homeFolder) {
    QString folder = binFolder;
    const QString homePrefix = homeFolder.endsWith(u'/') ? homeFolder : homeFolder + u'/';
    // Home "/home/u" turns "/home/u/bin" into "$HOME/bin". An empty home would give the prefix
    // "/", which matches every absolute path.
    if (!homeFolder.isEmpty() && folder.startsWith(homePrefix))
        folder = QStringLiteral("$HOME/") + folder.mid(homePrefix.size());
    return QStringLiteral("export PATH=\"") + folder + QStringLiteral(":$PATH\"");
}

} // namespace quorvel
