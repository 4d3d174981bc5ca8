#include "setup/mcp/command_lookup.h"

#include "platform/file_ops.h"
#include "platform/text.h"
#include "profiles/app_paths.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

bool isExecutableFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    return ::stat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(native.constData(), X_OK) == 0;
}

// Node installs of a version manager: one folder per version, the tools in "bin" or "installation/bin".
bool inVersionFolders(const QString& root, const QString& command) {
    const QStringList versions =
        QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& version : versions) {
        const QString folder = files::joinPath(root, version);
        if (isExecutableFile(folder + QStringLiteral("/bin/") + command) ||
            isExecutableFile(folder + QStringLiteral("/installation/bin/") + command))
            return true;
    }
    return false;
}

} // namespace

bool commandExists(const QString& command) {
    const QString name = text::trimBlanks(command);
    if (name.contains(u'/'))
        return isExecutableFile(files::expandTilde(name));

    const QString home = paths::homeURL();
    const QStringList folders{
        QStringLiteral("/opt/homebrew/bin"),
        QStringLiteral("/usr/local/bin"),
        QStringLiteral("/usr/bin"),
        QStringLiteral("/bin"),
        files::joinPath(home, QStringLiteral(".local/bin")),
        files::joinPath(home, QStringLiteral(".bun/bin")),
        files::joinPath(home, QStringLiteral(".cargo/bin")),
    };
    for (const QString& folder : folders)
        if (isExecutableFile(files::joinPath(folder, name)))
            return true;

    return inVersionFolders(files::joinPath(home, QStringLiteral(".nvm/versions/node")), name) ||
           isExecutableFile(files::joinPath(home, QStringLiteral(".volta/bin/") + name)) ||
           inVersionFolders(files::joinPath(home, QStringLiteral(".fnm/node-versions")), name);
}

} // namespace quorvel
