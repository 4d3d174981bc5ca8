#include "runtime/dock/dock_pinning.h"

#include "runtime/dock/dock_list.h"
#include "runtime/dock/dock_tiles.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/app_copy/runtime_manager.h"

#include <QDir>
#include <QSet>
#include <QVariantMap>

#include <vector>

namespace quorvel {
namespace {

// The normalised path of every tile, in list order; none for tiles that point nowhere.
std::vector<std::optional<QString>> normalizedTilePaths(const QVariantList& tiles) {
    std::vector<std::optional<QString>> result;
    result.reserve(size_t(tiles.size()));
    for (const QVariant& tile : tiles) {
        const auto path = dockTilePath(tile);
        result.push_back(path ? std::optional(normalizedDockPath(*path)) : std::nullopt);
    }
    return result;
}

std::optional<qsizetype> firstTileAt(const std::vector<std::optional<QString>>& tilePaths, const QString& appURL) {
    const QString wanted = normalizedDockPath(appURL);
    for (size_t i = 0; i < tilePaths.size(); ++i) {
        if (tilePaths[i] == wanted)
            return qsizetype(i);
    }
    return std::nullopt;
}

bool isStringEqualTo(const QVariant& value, const QString& wanted) {
    return value.typeId() == QMetaType::QString && value.toString() == wanted;
}

const QString tileDataKey = QStringLiteral("tile-data");
const QString labelKey = QStringLiteral("file-label");
const QString identifierKey = QStringLiteral("bundle-identifier");

QVariantMap tileData(const QVariant& tile) {
    return tile.toMap().value(tileDataKey).toMap();
}

// The indexes of the tiles that stand for the profile's launcher: at its path for the current name, or carrying its
// bundle identifier, which a tile keeps when the launcher moves to a new name or is gone.
QList<qsizetype> launcherTileIndexes(const QVariantList& tiles, const std::vector<std::optional<QString>>& tilePaths,
                                     const Profile& profile) {
    const QString path = normalizedDockPath(launcherPath(profile));
    const QString identifier = launcherBundleIdentifier(profile);
    QList<qsizetype> indexes;
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        if (tilePaths[size_t(i)] == path || isStringEqualTo(tileData(tiles.at(i)).value(identifierKey), identifier))
            indexes.append(i);
    }
    return indexes;
}

// Gives the tile the label and identifier, keeping every other key of its data, or, when an app is given that it does
// not point at, the data of a new tile for that app; true when anything changed.
bool mendTile(QVariant& tile, const std::optional<QString>& tilePath, const QString& label, const QString& identifier,
              const std::optional<QString>& app) {
    QVariantMap map = tile.toMap();
    const QVariant dataValue = map.value(tileDataKey);
    if (dataValue.typeId() != QMetaType::QVariantMap)
        return false;
    QVariantMap data = dataValue.toMap();
    const bool labelStale = !isStringEqualTo(data.value(labelKey), label);
    const bool identifierStale = !isStringEqualTo(data.value(identifierKey), identifier);
    const bool pathStale = app && tilePath != normalizedDockPath(*app);
    if (!labelStale && !identifierStale && !pathStale)
        return false;
    if (pathStale) {
        // What the tile kept of the app it pointed at (its bookmark, its dates) would name that app still.
        data = dockTileData(*app, label, identifier);
    } else {
        data.insert(labelKey, label);
        data.insert(identifierKey, identifier);
    }
    map.insert(tileDataKey, data);
    tile = map;
    return true;
}

// Brings the profiles' tiles in the list up to date; true when any changed.
bool refreshLabels(QVariantList& tiles, const QList<Profile>& profiles) {
    const auto tilePaths = normalizedTilePaths(tiles);
    bool changed = false;
    for (const Profile& profile : profiles) {
        const QString label = RuntimeManager::appName(profile);
        if (const auto copy = firstTileAt(tilePaths, RuntimeManager::copyAppPath(profile)))
            changed = mendTile(tiles[*copy], tilePaths[size_t(*copy)], label,
                               RuntimeManager::copyBundleIdentifier(profile), std::nullopt) ||
                      changed;
        const QList<qsizetype> launcherTiles = launcherTileIndexes(tiles, tilePaths, profile);
        if (launcherTiles.isEmpty())
            continue;
        // A tile left pointing where the launcher no longer is points at it again.
        const std::optional<QString> launcher = findLauncher(profile);
        for (const qsizetype index : launcherTiles)
            changed =
                mendTile(tiles[index], tilePaths[size_t(index)], label, launcherBundleIdentifier(profile), launcher) ||
                changed;
    }
    return changed;
}

} // namespace

bool isPinnedInDock(const QString& appURL) {
    return firstTileAt(normalizedTilePaths(currentDockApps()), appURL).has_value();
}

QStringList launcherTiles(const Profile& profile) {
    const QVariantList tiles = currentDockApps();
    const auto tilePaths = normalizedTilePaths(tiles);
    QStringList paths;
    for (const qsizetype index : launcherTileIndexes(tiles, tilePaths, profile)) {
        // Written as an app's path is, without the "/" of the tile's folder URL.
        const std::optional<QString> path = dockTilePath(tiles.at(index));
        if (path && !paths.contains(QDir::cleanPath(*path)))
            paths.append(QDir::cleanPath(*path));
    }
    return paths;
}

bool canReadDock() {
    return !currentDockApps().isEmpty();
}

bool pinToDock(const QString& appURL, const QString& label, const std::optional<QString>& bundleIdentifier) {
    if (isPinnedInDock(appURL))
        return true;
    QVariantList tiles = currentDockApps();
    if (tiles.isEmpty())
        return false;
    tiles.append(dockFileTile(appURL, label, bundleIdentifier));
    return writeDockApps(tiles);
}

bool replaceDockPin(const QString& oldAppURL, const QString& newAppURL, const QString& label,
                    const std::optional<QString>& bundleIdentifier) {
    QVariantList tiles = currentDockApps();
    if (tiles.isEmpty())
        return false;
    const auto index = firstTileAt(normalizedTilePaths(tiles), oldAppURL);
    if (!index)
        return pinToDock(newAppURL, label, std::nullopt);
    tiles[*index] = dockFileTile(newAppURL, label, bundleIdentifier);
    return writeDockApps(tiles);
}

bool unpinFromDock(const QStringList& appURLs) {
    const QVariantList tiles = currentDockApps();
    if (tiles.isEmpty())
        return false;
    QSet<QString> unwanted;
    for (const QString& url : appURLs)
        unwanted.insert(normalizedDockPath(url));

    const auto tilePaths = normalizedTilePaths(tiles);
    QVariantList kept;
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const auto& path = tilePaths[size_t(i)];
        if (!path || !unwanted.contains(*path))
            kept.append(tiles.at(i));
    }
    return kept.size() != tiles.size() && writeDockApps(kept);
}

bool refreshDockLabels(const QList<Profile>& profiles) {
    QVariantList tiles = currentDockApps();
    if (tiles.isEmpty() || profiles.isEmpty())
        return false;
    return refreshLabels(tiles, profiles) && writeDockApps(tiles);
}

bool replaceDockPinAndRefreshLabels(const QString& oldAppURL, const QString& newAppURL, const QString& label,
                                    const QList<Profile>& profiles) {
    QVariantList tiles = currentDockApps();
    if (tiles.isEmpty())
        return false;
    bool changed = false;
    if (const auto index = firstTileAt(normalizedTilePaths(tiles), oldAppURL)) {
        tiles[*index] = dockFileTile(newAppURL, label, std::nullopt);
        changed = true;
    }
    changed = refreshLabels(tiles, profiles) || changed;
    return changed && writeDockApps(tiles);
}

} // namespace quorvel
