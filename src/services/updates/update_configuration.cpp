/*
 * Reads the update settings and the version text from a property list the caller has already
 * loaded, and derives from the settings whether they are complete and where the download page
 * lies. It keeps no state.
 */
#include "services/updates/update_configuration.h"

#include <QUrl>

namespace quorvel {
namespace {

QString textEntry(const QVariantMap& info, const QString& key) {
    // QVariant would turn a number or a boolean into text, so the type is checked before the
    // conversion.
    const QVariant value = info.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

UpdateConfiguration updateConfiguration(const QVariantMap& info) {
    return {textEntry(info, QString::fromLatin1(updateFeedURLKey)),
            textEntry(info, QString::fromLatin1(updatePublicKeyKey))};
}

bool isConfigured(const UpdateConfiguration& configuration) {
    return !configuration.feedURL.isEmpty() && !configuration.feedURL.contains(QStringLiteral(".invalid")) &&
           !configuration.publicKey.isEmpty() && configuration.publicKey != QStringLiteral("PLACEHOLDER");
}

QString downloadPageAddress(const UpdateConfiguration& configuration) {
    const QUrl feed(configuration.feedURL);
    if (!feed.isValid() || feed.host().isEmpty())
        return {};
    QUrl page;
    page.setScheme(feed.scheme());
    page.setHost(feed.host());
    // A port of -1 means none was given and stays left out, while a feed on port 8443 keeps it.
    page.setPort(feed.port());
    page.setPath(QStringLiteral("/"));
    return page.toString();
}

QString appVersionString(const QVariantMap& info) {
    const QVariant value = info.value(QStringLiteral("CFBundleShortVersionString"));
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("?");
}

} // namespace quorvel
