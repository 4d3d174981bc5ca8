/*
 * Restricts the app's private folders, creating only the data folder.
 */
#include "profiles/private_folders.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "profiles/app_paths.h"

namespace quorvel {

void securePrivateFolders() {
    files::tryCreatePrivateFolder(paths::appDataURL());
    for (const QString& folder : {paths::binURL(), paths::terminalURL(), paths::runtimesURL()}) {
        // Each folder has its own try, so a failure on one still lets the rest be tightened.
        try {
            files::tightenFolder(folder);
        } catch (const Error&) {
        }
    }
}

} // namespace quorvel
