/*
 * Finds the Claude app through the app registry or a fallback path, reads its version, stamp and
 * icon from the bundle, and finds the command-line tool in fixed places or through the login
 * shell. The functions share no state. A bundle path that claudeAppURL returns can be handed to
 * appVersion, appStamp or appIconFile.
 */
#include "runtime/claude/claude_locator.h"

#include "platform/app_bundle.h"
#include "platform/file_ops.h"
#include "platform/tools.h"
#include "platform/tree_stamp.h"
#include "profiles/app_paths.h"

#include <QDir>

namespace quorvel {

std::optional<QString> claudeAppURL(const AppRegistry& registry, const QString& fallbackPath) {
    const QString runtimes = paths::runtimesURL();
    const QStringList apps = registry.applicationsWithBundleIdentifier(QString::fromLatin1(claudeBundleIdentifier));
    for (const QString& app : apps) {
        // A profile's copy carries Claude's own identifier from its cloning until it is
        // configured, so the identifier alone does not mark the installed app.
        if (!app.startsWith(runtimes))
            return app;
    }
    if (files::exists(fallbackPath))
        return fallbackPath;
    return std::nullopt;
}

std::optional<QString> appVersion(const QString& bundlePath) {
    const auto info = bundle::infoDictionary(bundlePath);
    if (!info)
        return std::nullopt;
    const QVariant shortVersion = info->value(QStringLiteral("CFBundleShortVersionString"));
    if (shortVersion.typeId() != QMetaType::QString)
        return std::nullopt;
    const QVariant build = info->value(QStringLiteral("CFBundleVersion"));
    // A short version "1.2.3" without a text build gives "1.2.3+0"; Compat splits at the plus and
    // leaves a "0" build out of its display.
    const QString buildText = build.typeId() == QMetaType::QString ? build.toString() : QStringLiteral("0");
    return shortVersion.toString() + u'+' + buildText;
}

QString appStamp(const QString& bundlePath) {
    return files::treeStamp(bundlePath);
}

std::optional<QString> appIconFile(const QString& bundlePath) {
    const QString resources = bundlePath + QStringLiteral("/Contents/Resources");
    const QStringList names = QDir(resources).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        // Lower-casing the name lets "App.ICNS" count too.
        if (name.toLower().endsWith(QStringLiteral(".icns")))
            return resources + u'/' + name;
    }
    return std::nullopt;
}

QStringList claudeCLICandidates() {
    const QString home = paths::homeURL();
    return {QStringLiteral("/opt/homebrew/bin/claude"), QStringLiteral("/usr/local/bin/claude"),
            home + QStringLiteral("/.local/bin/claude"), home + QStringLiteral("/.claude/local/claude")};
}

std::optional<QString> claudeCLIPath(std::chrono::milliseconds shellTimeLimit, const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        if (files::isExecutableFile(candidate))
            return candidate;
    }

    // Reached only when no candidate is executable, so a call that finds one never waits for a
    // shell.
    const std::optional<QString> answer =
        loginShellAnswer(QStringLiteral("command -v claude"), shellTimeLimit, QProcessEnvironment::systemEnvironment());
    // An alias or a function prints its definition, which is no path.
    if (answer && answer->startsWith(u'/') && !answer->contains(u'\n') && files::isExecutableFile(*answer))
        return answer;
    return std::nullopt;
}

} // namespace quorvel
