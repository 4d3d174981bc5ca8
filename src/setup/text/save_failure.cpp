#include "setup/text/save_failure.h"

#include "platform/error.h"
#include "profiles/app_paths.h"

namespace quorvel {

QString saveFailure(const QString& path, const Error& error) {
    QString text = error.message();
    // A file's failure reads "<path>: <the system's text>", and that text may name the whole path again, as in
    // "Existing file /home/…/CLAUDE.md is not writable".
    const QString named = path + QStringLiteral(": ");
    if (text.startsWith(named)) {
        text = text.mid(named.size()).replace(u' ' + path, QString());
        text = paths::homeRelative(path) + QStringLiteral(": ") + text;
    }
    return QStringLiteral("Couldn't save: ") + text.replace(path, paths::homeRelative(path));
}

} // namespace quorvel
