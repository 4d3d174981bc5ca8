#include "profiles/app_paths.h"

#include "platform/file_ops.h"

namespace quorvel::paths {
namespace {

QString join(const QString& base, const QString& component) {
    return base.endsWith(u'/') ? base + component : base + u'/' + component;
}

} // namespace

QString homeURL() {
    static const QString value = files::homePath();
    return value;
}

QString appSupportURL() {
    static const QString value = join(homeURL(), QStringLiteral("Library/Application Support"));
    return value;
}

QString appDataURL() {
    static const QString value = join(appSupportURL(), QStringLiteral("Quorvel"));
    return value;
}

QString profilesRootURL() {
    static const QString value = join(appDataURL(), QStringLiteral("Profiles"));
    return value;
}

QString iconsURL() {
    static const QString value = join(appDataURL(), QStringLiteral("Icons"));
    return value;
}

QString runtimesURL() {
    static const QString value = join(appDataURL(), QStringLiteral("Runtimes.noindex"));
    return value;
}

QString binURL() {
    static const QString value = join(appDataURL(), QStringLiteral("bin"));
    return value;
}

QString terminalURL() {
    static const QString value = join(appDataURL(), QStringLiteral("Terminal"));
    return value;
}

QString profilesFileURL() {
    static const QString value = join(appDataURL(), QStringLiteral("profiles.json"));
    return value;
}

QString launchersURL() {
    static const QString value = join(homeURL(), QStringLiteral("Applications/Quorvel Profiles"));
    return value;
}

QString claudeDesktopDefaultURL() {
    static const QString value = join(appSupportURL(), QStringLiteral("Claude"));
    return value;
}

QString claudeCodeDefaultURL() {
    static const QString value = join(homeURL(), QStringLiteral(".claude"));
    return value;
}

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString shortId(const QUuid& id) {
    return idText(id).left(8).toLower();
}

} // namespace quorvel::paths
