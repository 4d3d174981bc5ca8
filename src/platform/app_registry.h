#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// The apps installed on this machine, found by scanning application folders. Every query looks afresh.
class AppRegistry final {
public:
    // "/Applications" and the home folder's "Applications".
    static QStringList defaultRoots();

    explicit AppRegistry(QStringList roots = defaultRoots());

    // The bundles with this identifier in each root and in the folders it holds: root by root, each folder's
    // entries by name, never looking inside a bundle, never deeper than one folder below a root, and never following
    // a linked folder (a linked bundle is listed).
    QStringList applicationsWithBundleIdentifier(const QString& identifier) const;

private:
    QStringList m_roots;
};

} // namespace quorvel
