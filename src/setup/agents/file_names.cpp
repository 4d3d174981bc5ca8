#include "setup/agents/file_names.h"

#include "platform/file_ops.h"
#include "profiles/profile.h"

#include <QFileInfo>

namespace quorvel {
namespace {

constexpr qsizetype longestStemBytes = 240;

} // namespace

QString slug(const QString& text) {
    QString stem = dashedName(text);
    // A file name holds at most 255 bytes: the stem leaves room for a "-NN" and ".md", which also keeps it within
    // the 256 characters Claude Code allows in an agent's name. It is cut between characters, never inside one.
    while (stem.toUtf8().size() > longestStemBytes || stem.endsWith(u'-')) {
        // A mark goes with the letter before it.
        while (!stem.isEmpty() && stem.back().isMark())
            stem.chop(1);
        stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
    }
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
