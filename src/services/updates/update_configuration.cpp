#include "services/updates/update_configuration.h"

namespace quorvel {
namespace {

QString textEntry(const QVariantMap& info, const QString& key) {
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

QString appVersionString(const QVariantMap& info) {
    const QVariant value = info.value(QStringLiteral("CFBundleShortVersionString"));
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("?");
}

} // namespace quorvel
