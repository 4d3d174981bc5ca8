/*
 * Brings files into a kind folder in two ways that differ when a name is taken: an import moves on
 * to the next free name, a pull leaves what is there and counts a skip. Both copy through
 * copyFileContent. A failed copy ends an import, while a pull goes on to the next file.
 */
#include "setup/agents/file_transfer.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "setup/agents/agent_files.h"
#include "setup/agents/file_names.h"

#include <QFileInfo>

namespace quorvel {

void copyFileContent(const QString& source, const QString& destination) {
    // A linked file is copied as the bytes it holds: a second link would tie the copy to the original's target.
    const QFileInfo info(source);
    files::copyItem(info.isSymLink() ? info.canonicalFilePath() : source, destination);
}

QString importFile(const QString& source, SetupKind kind, const QString& codeDir) {
    const QString folder = kindFolder(codeDir, kind);
    files::createFolders(folder);
    // With notes.md taken, importing notes.txt gives notes-2.md.
    const QString destination = uniqueMarkdownURL(folder, fileStem(source));
    copyFileContent(source, destination);
    return destination;
}

PullCounts pullFiles(SetupKind kind, const QString& fromCodeDir, const QString& toCodeDir) {
    const QString sourceFolder = kindFolder(fromCodeDir, kind);
    const QString prefix = files::joinPath(sourceFolder, QString());
    const QString destinationFolder = kindFolder(toCodeDir, kind);

    PullCounts counts;
    for (const AgentFile& file : listFiles(fromCodeDir, kind)) {
        if (!file.url.startsWith(prefix))
            continue;
        const QString target = files::joinPath(destinationFolder, file.url.mid(prefix.size()));
        // Links are not followed, so even a dangling link at the target counts as skipped.
        if (files::exists(target, files::Links::DoNotFollow)) {
            ++counts.skipped;
            continue;
        }
        files::tryCreateFolders(QFileInfo(target).path());
        try {
            copyFileContent(file.url, target);
            ++counts.copied;
        } catch (const Error&) {
            // Reported by its absence from both counts.
        }
    }
    return counts;
}

} // namespace quorvel
