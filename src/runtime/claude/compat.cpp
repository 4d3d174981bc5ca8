/*
 * Compares the installed Claude's version with the tested one and prepares it for display. Both
 * paths start from the "short+build" text of appVersion: the status uses only the short part, the
 * display may add the build. The installed app is looked up again on each call.
 */
#include "runtime/claude/compat.h"

#include "runtime/claude/claude_locator.h"
#include "runtime/claude/versions.h"

#include <QStringList>

namespace quorvel::Compat {
namespace {

std::optional<QString> installedAppVersion() {
    const auto app = claudeAppURL();
    return app ? appVersion(*app) : std::nullopt;
}

} // namespace

std::optional<QString> installedVersion() {
    const auto version = installedAppVersion();
    return version ? shortVersion(*version) : std::nullopt;
}

std::optional<QString> installedDisplay() {
    const auto version = installedAppVersion();
    return version ? displayVersion(*version) : std::nullopt;
}

Status status() {
    return statusFor(installedVersion());
}

// "1.2.3+45" gives "1.2.3". Empty pieces are skipped, so "+45" gives "45" and a lone "+" gives
// none.
std::optional<QString> shortVersion(const QString& appVersion) {
    const QStringList pieces = appVersion.split(u'+', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.first();
}

std::optional<QString> displayVersion(const QString& appVersion) {
    const qsizetype plus = appVersion.indexOf(u'+');
    QStringList pieces =
        plus < 0 ? QStringList{appVersion} : QStringList{appVersion.left(plus), appVersion.mid(plus + 1)};
    pieces.removeAll(QString());
    if (pieces.isEmpty())
        return std::nullopt;
    // "1.2.3+45" shows as "1.2.3 (build 45)", while "1.2.3+0" and "1.2.3+1.2.3" both show as
    // "1.2.3".
    if (pieces.size() == 2 && pieces[1] != pieces[0] && pieces[1] != u"0")
        return pieces[0] + QStringLiteral(" (build ") + pieces[1] + u')';
    return pieces.first();
}

Status statusFor(const std::optional<QString>& installed) {
    // With no version to compare, the status is ok, the same as for a match.
    if (!installed)
        return Status::ok();
    switch (compareVersions(*installed, testedVersion)) {
    case -1:
        return Status::older(*installed);
    case 1:
        return Status::newer(*installed);
    default:
        return Status::ok();
    }
}

} // namespace quorvel::Compat
