#include "runtime/links/app_links.h"

#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/main_bundle.h"
#include "platform/url_schemes.h"
#include "profiles/app_paths.h"

namespace quorvel {

void claimAppLinks() {
    const QString scheme = QString::fromLatin1(appLinkScheme);
    const QString bundle = mainBundlePath();
    // A bundle run from where apps are installed is the user's app; a build run in place stays out of the menu.
    const bool installed = files::liesInside(bundle, paths::homeURL() + QStringLiteral("/Applications")) ||
                           files::liesInside(bundle, QStringLiteral("/Applications"));
    try {
        if (schemes::defaultApplication(scheme) != bundle)
            schemes::setDefaultApplication(bundle, scheme);
        // Also when it already was the handler: the entry's link to the program and its icon follow this start.
        schemes::showInMenu(bundle, installed);
    } catch (const Error&) {
    }
}

} // namespace quorvel
