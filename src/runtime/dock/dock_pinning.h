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

// Whether the Dock's list can be read safely: no pin can take where it cannot, so work done only to pin is skipped.
bool canReadDock();

// Whether a tile of the Dock points at the app.
bool isPinnedInDock(const QString& appURL);

// Where the Dock's tiles of the profile's launcher point, each once, in the Dock's order: the launcher's path for the
// profile's current name, and wherever a tile carrying the launcher's bundle identifier points, also a launcher under
// a former name or one that is gone.
QStringList launcherTiles(const Profile& profile);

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

// Brings every profile's tiles up to date, in place, keeping all other keys: the label and bundle identifier of the
// tile of its app copy and of each tile of its launcher (launcherTiles), which also points at the launcher again when
// it points elsewhere and the launcher exists. One write and one Dock restart when anything changed, none otherwise.
// True when a write took (and so restarted the Dock).
bool refreshDockLabels(const QList<Profile>& profiles);

// Both of the above in one write and one Dock restart: the old app's tile, when there is one, gives its place to a
// tile for the new app (without a bundle identifier), then the profiles' tiles are brought up to date. Nothing is
// pinned when the old app is not. True when a write took (and so restarted the Dock).
bool replaceDockPinAndRefreshLabels(const QString& oldAppURL, const QString& newAppURL, const QString& label,
                                    const QList<Profile>& profiles);

} // namespace quorvel
