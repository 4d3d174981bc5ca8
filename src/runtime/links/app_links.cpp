#include "runtime/links/app_links.h"

#include "platform/app_registry.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/main_bundle.h"
#include "platform/url_schemes.h"

#include <algorithm>

namespace quorvel {

void claimAppLinks() {
    const QString scheme = QString::fromLatin1(appLinkScheme);
    const QString bundle = mainBundlePath();
    // A bundle run from where apps are installed is the user's app; a build run in place stays out of the menu.
    const bool installed = std::ranges::any_of(
        AppRegistry::defaultRoots(), [&bundle](const QString& root) { return files::liesInside(bundle, root); });
    try {
        if (schemes::defaultApplication(scheme) != bundle)
            schemes::setDefaultApplication(bundle, scheme);
        // Also when it already was the handler: the entry's link to the program and its icon follow this start.
        schemes::showInMenu(bundle, installed);
    } catch (const Error&) {
    }
}

} // namespace quorvel
