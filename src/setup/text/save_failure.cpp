/*
 * Puts the save prefix before the text failureText builds from error and path.
 */
#include "setup/text/save_failure.h"

#include "profiles/failure_text.h"

namespace quorvel {

QString saveFailure(const QString& path, const Error& error) {
    return QStringLiteral("Couldn't save: ") + failureText(error, path);
}

} // namespace quorvel
