#include "runtime/claude/claude_locator.h"

#include "platform/app_bundle.h"
#include "platform/file_ops.h"
#include "platform/tools.h"
#include "platform/tree_stamp.h"
#include "profiles/app_paths.h"

#include <QDir>
#include <QProcess>
#include <QStringDecoder>

#include <csignal>
#include <unistd.h>

namespace quorvel {
namespace {

// The login shell's answer, or none when it does not answer within the limit.
std::optional<QByteArray> loginShellOutput(std::chrono::milliseconds timeLimit) {
    QProcess shell;
    shell.setStandardInputFile(QProcess::nullDevice());
    shell.setStandardErrorFile(QProcess::nullDevice());
    // Its own process group, so that whatever its startup files started goes with it on a time-out.
    shell.setChildProcessModifier([] { ::setpgid(0, 0); });
    shell.start(tools::path(tools::Tool::zsh), {QStringLiteral("-ilc"), QStringLiteral("command -v claude")});
    if (!shell.waitForStarted())
        return std::nullopt;
    if (!shell.waitForFinished(int(timeLimit.count()))) {
        // A shell that ended meanwhile has no id left, and kill(-0) would end our own process group.
        if (const qint64 pid = shell.processId(); pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        shell.waitForFinished();
        return std::nullopt;
    }
    return shell.readAllStandardOutput();
}

} // namespace

std::optional<QString> claudeAppURL(const AppRegistry& registry, const QString& fallbackPath) {
    const QString runtimes = paths::runtimesURL();
    const QStringList apps = registry.applicationsWithBundleIdentifier(QString::fromLatin1(claudeBundleIdentifier));
    for (const QString& app : apps) {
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

    const auto output = loginShellOutput(shellTimeLimit);
    if (!output)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*output);
    if (decoder.hasError())
        return std::nullopt;
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return std::nullopt;
    QString last = lines.last();
    while (!last.isEmpty() && (last.front() == u' ' || last.front() == u'\t'))
        last.remove(0, 1);
    while (!last.isEmpty() && (last.back() == u' ' || last.back() == u'\t'))
        last.chop(1);
    if (last.startsWith(u'/') && files::isExecutableFile(last))
        return last;
    return std::nullopt;
}

} // namespace quorvel
