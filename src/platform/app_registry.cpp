#include "platform/app_registry.h"

#include "platform/app_bundle.h"
#include "platform/file_ops.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {
namespace {

// The bundles with the identifier among the folder's entries, by name; with depth, also inside each of its
// folders that is neither a bundle nor a link. Apps are installed in a root or one folder down (a folder of
// utilities), never deeper: what lies further down (an extracted program tree) is not walked.
void scan(const QString& folder, const QString& identifier, int depth, QStringList& found) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const QString path = folder + u'/' + entry.fileName();
        if (entry.fileName().endsWith(QStringLiteral(".app"))) {
            if (bundle::identifier(path) == identifier)
                found.append(path);
        } else if (depth > 0 && !entry.isSymLink()) {
            scan(path, identifier, depth - 1, found);
        }
    }
}

} // namespace

QStringList AppRegistry::defaultRoots() {
    return {QStringLiteral("/Applications"), files::homePath() + QStringLiteral("/Applications")};
}

AppRegistry::AppRegistry(QStringList roots) : m_roots(std::move(roots)) {}

QStringList AppRegistry::applicationsWithBundleIdentifier(const QString& identifier) const {
    QStringList found;
    for (const QString& root : m_roots)
        scan(root, identifier, 1, found);
    return found;
}

} // namespace quorvel
