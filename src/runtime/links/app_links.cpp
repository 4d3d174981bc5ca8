#include "runtime/links/app_links.h"

#include "platform/error.h"
#include "platform/main_bundle.h"
#include "platform/url_schemes.h"

namespace quorvel {

void claimAppLinks() {
    const QString scheme = QString::fromLatin1(appLinkScheme);
    const QString bundle = mainBundlePath();
    if (schemes::defaultApplication(scheme) == bundle)
        return;
    try {
        schemes::setDefaultApplication(bundle, scheme);
    } catch (const Error&) {
    }
}

} // namespace quorvel
