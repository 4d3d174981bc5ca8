#include "platform/app_registry.h"

#include "platform/app_bundle.h"
#include "platform/file_ops.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {
namespace {

void scan(const QString& folder, const QString& identifier, QStringList& found) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        const QString path = folder + u'/' + entry.fileName();
        if (entry.fileName().endsWith(QStringLiteral(".app"))) {
            if (bundle::identifier(path) == identifier)
                found.append(path);
        } else if (!entry.isSymLink()) {
            scan(path, identifier, found);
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
        scan(root, identifier, found);
    return found;
}

} // namespace quorvel
