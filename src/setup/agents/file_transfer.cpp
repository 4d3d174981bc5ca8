#include "setup/agents/file_transfer.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "setup/agents/agent_files.h"
#include "setup/agents/file_names.h"

#include <QFileInfo>

namespace quorvel {

QString importFile(const QString& source, SetupKind kind, const QString& codeDir) {
    const QString folder = kindFolder(codeDir, kind);
    files::createFolders(folder);
    const QString destination = uniqueMarkdownURL(folder, fileStem(source));
    files::copyItem(source, destination);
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
        if (files::exists(target, files::Links::DoNotFollow)) {
            ++counts.skipped;
            continue;
        }
        files::tryCreateFolders(QFileInfo(target).path());
        try {
            files::copyItem(file.url, target);
            ++counts.copied;
        } catch (const Error&) {
            // Reported by its absence from both counts.
        }
    }
    return counts;
}

} // namespace quorvel
