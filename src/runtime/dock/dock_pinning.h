#pragma once

#include "profiles/profile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Pinning a profile's app copy or launcher app in the Dock as a tile of its own. Apps are matched by path, with
// "~" and symbolic links resolved on both sides. Every change goes through writeDockApps: backed up, verified,
// rolled back when it did not take, and followed by a Dock restart when it did.
namespace quorvel {

// Whether a tile of the Dock points at the app.
bool isPinnedInDock(const QString& appURL);

// Appends a tile for the app. True when it is pinned afterwards (also when it already was, which writes nothing);
// false when the Dock's list could not be read safely or the write did not take.
bool pinToDock(const QString& appURL, const QString& label, const std::optional<QString>& bundleIdentifier);

// Puts a tile for the new app at the place of the old app's tile, or appends one (without a bundle identifier)
// when the old app is not pinned. False when the list could not be read or the write did not take.
bool replaceDockPin(const QString& oldAppURL, const QString& newAppURL, const QString& label,
                    const std::optional<QString>& bundleIdentifier);

// Removes every tile that points at one of the apps; writes only when one did. True when a write took (and so
// restarted the Dock); false when nothing was pinned, the list could not be read, the write did not take or it would
// have left the Dock empty.
bool unpinFromDock(const QStringList& appURLs);

// Brings the label (and, for an app copy, the bundle identifier) of every profile's tiles up to date, in place,
// keeping all other keys; one write and one Dock restart when anything changed, none otherwise. True when a write
// took (and so restarted the Dock).
bool refreshDockLabels(const QList<Profile>& profiles);

// Both of the above in one write and one Dock restart: the old app's tile, when there is one, gives its place to a
// tile for the new app (without a bundle identifier), then the profiles' labels are brought up to date. Nothing is
// pinned when the old app is not. True when a write took (and so restarted the Dock).
bool replaceDockPinAndRefreshLabels(const QString& oldAppURL, const QString& newAppURL, const QString& label,
                                    const QList<Profile>& profiles);

} // namespace quorvel
