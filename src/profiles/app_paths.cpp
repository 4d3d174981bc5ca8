#include "profiles/app_paths.h"

#include "platform/file_ops.h"

namespace quorvel::paths {
QString homeURL() {
    static const QString value = files::homePath();
    return value;
}

QString appSupportURL() {
    static const QString value = files::joinPath(homeURL(), QStringLiteral("Library/Application Support"));
    return value;
}

QString appDataURL() {
    static const QString value = files::joinPath(appSupportURL(), QStringLiteral("Quorvel"));
    return value;
}

QString profilesRootURL() {
    static const QString value = files::joinPath(appDataURL(), QStringLiteral("Profiles"));
    return value;
}

QString iconsURL() {
    static const QString value = files::joinPath(appDataURL(), QStringLiteral("Icons"));
    return value;
}

QString runtimesURL() {
    static const QString value = files::joinPath(appDataURL(), QStringLiteral("Runtimes.noindex"));
    return value;
}

QString binURL() {
    static const QString value = files::joinPath(appDataURL(), QStringLiteral("bin"));
    return value;
}

QString terminalURL() {
    static const QString value = files::joinPath(appDataURL(), QStringLiteral("Terminal"));
    return value;
}

QString profilesFileURL() {
    static const QString value = files::joinPath(appDataURL(), QStringLiteral("profiles.json"));
    return value;
}

QString launchersURL() {
    static const QString value = files::joinPath(homeURL(), QStringLiteral("Applications/Quorvel Profiles"));
    return value;
}

QString claudeDesktopDefaultURL() {
    static const QString value = files::joinPath(appSupportURL(), QStringLiteral("Claude"));
    return value;
}

QString claudeCodeDefaultURL() {
    static const QString value = files::joinPath(homeURL(), QStringLiteral(".claude"));
    return value;
}

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString shortId(const QUuid& id) {
    // The identifier's first group, written without going through its whole text: the engine asks for it for every
    // profile at every look at the running apps.
    return QString::number(id.data1, 16).rightJustified(8, u'0');
}

QString homeRelative(const QString& path) {
    const QString home = homeURL();
    return path.startsWith(home) ? u'~' + path.mid(home.size()) : path;
}

} // namespace quorvel::paths
