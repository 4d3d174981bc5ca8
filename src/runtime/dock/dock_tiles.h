#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The Dock's list of pinned apps is an array of tile dictionaries. These helpers build the tiles this app pins and
// read the one thing it needs of any tile: the app it points at.
namespace quorvel {

// The "tile-data" of a file tile for an app bundle: its file URL (percent-encoded, ending in "/"), the label and,
// when given, the bundle identifier.
QVariantMap dockTileData(const QString& appURL, const QString& label, const std::optional<QString>& bundleIdentifier);

// A whole file tile around dockTileData.
QVariantMap dockFileTile(const QString& appURL, const QString& label, const std::optional<QString>& bundleIdentifier);

// The path the tile's file URL names; none when any step of the way is missing or of another type.
std::optional<QString> dockTilePath(const QVariant& tile);

// The form in which two app locations are compared: the shared folder key.
QString normalizedDockPath(const QString& path);

// The value as a Dock list when it is an array of dictionaries; none otherwise.
std::optional<QVariantList> asDockList(const QVariant& value);

} // namespace quorvel
