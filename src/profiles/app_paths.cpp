/*
 * Builds locations by joining fixed names onto a parent path that is worked out again on the call,
 * so the paths lead back to files::homePath and none is cached. The remaining helpers turn a
 * profile id into text and shorten a path for display. The full id text is upper case and the
 * short one lower case, so matching one against the other must ignore case.
 */
#include "profiles/app_paths.h"

#include "platform/file_ops.h"

namespace quorvel::paths {
QString homeURL() {
    return files::homePath();
}

QString appSupportURL() {
    return files::joinPath(homeURL(), QStringLiteral("Library/Application Support"));
}

QString appDataURL() {
    return files::joinPath(appSupportURL(), QStringLiteral("Quorvel"));
}

QString profilesRootURL() {
    return files::joinPath(appDataURL(), QStringLiteral("Profiles"));
}

QString operationsURL() {
    return files::joinPath(appDataURL(), QStringLiteral("Operations"));
}

QString iconsURL() {
    return files::joinPath(appDataURL(), QStringLiteral("Icons"));
}

QString runtimesURL() {
    // Spotlight on macOS leaves folders whose name ends in ".noindex" out of its index.
    return files::joinPath(appDataURL(), QStringLiteral("Runtimes.noindex"));
}

QString binURL() {
    return files::joinPath(appDataURL(), QStringLiteral("bin"));
}

QString terminalURL() {
    return files::joinPath(appDataURL(), QStringLiteral("Terminal"));
}

QString profilesFileURL() {
    return files::joinPath(appDataURL(), QStringLiteral("profiles.json"));
}

QString launchersURL() {
    return files::joinPath(homeURL(), QStringLiteral("Applications/Quorvel Profiles"));
}

QString claudeDesktopDefaultURL() {
    return files::joinPath(appSupportURL(), QStringLiteral("Claude"));
}

QString claudeCodeDefaultURL() {
    return files::joinPath(homeURL(), QStringLiteral(".claude"));
}

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Padding keeps the width fixed: a first group of 0x1a2b gives "1a2b", then "00001a2b".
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
