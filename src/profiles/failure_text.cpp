#include "profiles/failure_text.h"

#include "platform/error.h"
#include "profiles/app_paths.h"

#include <QFileInfo>

namespace quorvel {
namespace {

bool within(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + u'/');
}

// A hidden entry of the item's own folder, or something inside one.
bool besideInHiddenEntry(const QString& path, const QString& item) {
    const QString folder = QFileInfo(item).path();
    return path.startsWith(folder + QStringLiteral("/.")) && !within(path, item);
}

QString withHomeRelativePaths(QString text) {
    return text.replace(paths::homeURL() + u'/', QStringLiteral("~/"));
}

} // namespace

QString failureText(const Error& error, const QString& item) {
    const QString path = error.path();
    if (path.isEmpty())
        return withHomeRelativePaths(error.message());
    const bool ofItem = !item.isEmpty() && (within(path, item) || besideInHiddenEntry(path, item));
    // The system's own text may name the whole path again, as in "Existing file /home/…/CLAUDE.md is not writable".
    const QString reason = QString(error.reason()).replace(u' ' + path, QString());
    return paths::homeRelative(ofItem ? item : path) + QStringLiteral(": ") + withHomeRelativePaths(reason);
}

} // namespace quorvel
