#include "runtime/dock/dock_pinning.h"

#include "runtime/dock/dock_list.h"
#include "runtime/dock/dock_tiles.h"
#include "runtime/app_copy/launcher_app.h"
#include "runtime/app_copy/runtime_manager.h"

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

// Where a profile's tiles point: its app copy and its launcher app.
struct ProfileApp {
    QString path;
    std::optional<QString> bundleIdentifier;
};

QList<ProfileApp> profileApps(const Profile& profile) {
    return {
        {RuntimeManager::copyAppPath(profile), RuntimeManager::copyBundleIdentifier(profile)},
        {launcherPath(profile), std::nullopt},
    };
}

bool isStringEqualTo(const QVariant& value, const QString& wanted) {
    return value.typeId() == QMetaType::QString && value.toString() == wanted;
}

// Brings the profiles' tiles in the list up to date; true when any changed.
bool refreshLabels(QVariantList& tiles, const QList<Profile>& profiles) {
    const auto tilePaths = normalizedTilePaths(tiles);
    const QString labelKey = QStringLiteral("file-label");
    const QString identifierKey = QStringLiteral("bundle-identifier");
    bool changed = false;

    for (const Profile& profile : profiles) {
        const QString label = RuntimeManager::appName(profile);
        for (const ProfileApp& app : profileApps(profile)) {
            const auto index = firstTileAt(tilePaths, app.path);
            if (!index)
                continue;
            QVariantMap tile = tiles.at(*index).toMap();
            const QVariant tileDataValue = tile.value(QStringLiteral("tile-data"));
            if (tileDataValue.typeId() != QMetaType::QVariantMap)
                continue;
            QVariantMap tileData = tileDataValue.toMap();
            const bool labelStale = !isStringEqualTo(tileData.value(labelKey), label);
            const bool identifierStale =
                app.bundleIdentifier && !isStringEqualTo(tileData.value(identifierKey), *app.bundleIdentifier);
            if (!labelStale && !identifierStale)
                continue;

            tileData.insert(labelKey, label);
            if (app.bundleIdentifier)
                tileData.insert(identifierKey, *app.bundleIdentifier);
            tile.insert(QStringLiteral("tile-data"), tileData);
            tiles[*index] = tile;
            changed = true;
        }
    }
    return changed;
}

} // namespace

bool isPinnedInDock(const QString& appURL) {
    return firstTileAt(normalizedTilePaths(currentDockApps()), appURL).has_value();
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
