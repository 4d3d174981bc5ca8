#include "setup/agents/file_names.h"

#include "platform/file_ops.h"
#include "profiles/profile.h"

#include <QFileInfo>

namespace quorvel {

QString slug(const QString& text) {
    const QString stem = dashedName(text);
    return stem.isEmpty() ? QStringLiteral("item") : stem;
}

QString fileStem(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QString uniqueMarkdownURL(const QString& folder, const QString& base) {
    QString candidate = files::joinPath(folder, base + QStringLiteral(".md"));
    for (int n = 2; files::exists(candidate, files::Links::DoNotFollow); ++n)
        candidate = files::joinPath(folder, QStringLiteral("%1-%2.md").arg(base).arg(n));
    return candidate;
}

} // namespace quorvel
