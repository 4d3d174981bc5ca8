/*
 * Turns an installed version into the warning shown for it, or into nothing when there is nothing
 * to warn about. The comparison with the tested version decides between two texts and symbols,
 * which share their first sentence.
 */
#include "windows/settings/compat_note.h"

#include "runtime/claude/claude_locator.h"
#include "runtime/claude/compat.h"
#include "runtime/claude/versions.h"

#include <QUrl>

namespace quorvel {
namespace {

// Removing the scheme from a web address leaves the two slashes before the host, and mid(2) drops
// them, so the text shows just host and path.
QString downloadPageWithoutScheme() {
    const QUrl page(QString::fromLatin1(claudeDownloadURL));
    return page.toString(QUrl::RemoveScheme).mid(2);
}

} // namespace

std::optional<CompatNote> compatNote(const std::optional<QString>& installedVersion) {
    if (!installedVersion)
        return std::nullopt;
    // Positive means the installed version is newer, negative that it is older. Were the tested
    // version 1.9, an installed 2.0 would give the triangle and an installed 1.8 the arrow.
    const int c = compareVersions(*installedVersion, Compat::testedVersion);
    if (c == 0)
        return std::nullopt;
    const bool newer = c > 0;
    // The opening names both versions and ends in a space, so either text can follow directly.
    const QString head = QStringLiteral("Claude ") + *installedVersion +
                         (newer ? QStringLiteral(" is newer than the ") : QStringLiteral(" is older than the ")) +
                         Compat::testedVersion + QStringLiteral(" Quorvel was tested with. ");
    if (newer)
        return CompatNote{
            .newer = true,
            .symbol = QStringLiteral("exclamationmark.triangle.fill"),
            .text = head + QStringLiteral("Claude was updated to a version newer than the one Quorvel has been tested "
                                          "with. Updating Claude can make profiles crash, close right after starting, "
                                          "or stop working until a new Quorvel release supports it. Updating is at "
                                          "your own risk; otherwise wait for the Quorvel update."),
        };
    return CompatNote{
        .newer = false,
        .symbol = QStringLiteral("arrow.down.circle.fill"),
        .text = head +
                QStringLiteral("Your Claude is older than the version Quorvel has been tested with. Profile copies of "
                               "older versions may not start. Update Claude to the latest version (") +
                downloadPageWithoutScheme() + QStringLiteral("), then Quorvel refreshes your profiles."),
    };
}

} // namespace quorvel
