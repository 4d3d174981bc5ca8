/*
 * Answers whether a command can be found by probing a fixed list of places, without running a
 * shell or reading PATH. A path is tested directly. A bare name goes through the common tool
 * folders first and then the node version managers, whose folders must be listed because the
 * installed versions are not known beforehand. The first hit ends the search.
 */
#include "setup/mcp/command_lookup.h"

#include "platform/file_ops.h"
#include "platform/text.h"
#include "profiles/app_paths.h"

#include <QDir>
#include <QStringList>

namespace quorvel {
namespace {

// Node installs of a version manager: one folder per version, the tools in "bin" or "installation/bin".
bool inVersionFolders(const QString& root, const QString& command) {
    // A missing root gives an empty list and so false. Without NoDotAndDotDot, ".." would make the
    // loop probe the "bin" folder beside the root.
    const QStringList versions =
        QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& version : versions) {
        const QString folder = files::joinPath(root, version);
        // For example, version "v20.1.0" and command "npx" test "v20.1.0/bin/npx", then
        // "v20.1.0/installation/bin/npx", both under the root.
        if (files::isExecutableFile(folder + QStringLiteral("/bin/") + command) ||
            files::isExecutableFile(folder + QStringLiteral("/installation/bin/") + command))
            return true;
    }
    return false;
}

} // namespace

bool commandExists(const QString& command) {
    const QString name = text::trimBlanks(command);
    if (name.contains(u'/'))
        return files::isExecutableFile(files::expandTilde(name));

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
        if (files::isExecutableFile(files::joinPath(folder, name)))
            return true;

    // The middle folder holds its tools directly, with no version level, so it needs just one
    // test.
    return inVersionFolders(files::joinPath(home, QStringLiteral(".nvm/versions/node")), name) ||
           files::isExecutableFile(files::joinPath(home, QStringLiteral(".volta/bin/") + name)) ||
           inVersionFolders(files::joinPath(home, QStringLiteral(".fnm/node-versions")), name);
}

} // namespace quorvel
