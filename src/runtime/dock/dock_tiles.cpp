/*
 * Builds the nested maps that stand for apps in the Dock's list, and reads them back. dockFileTile
 * wraps the data from dockTileData into a whole tile, and dockTilePath follows the same keys down
 * to the app's path. normalizedDockPath and asDockList prepare paths and lists for the code that
 * compares or rewrites them.
 */
#include "runtime/dock/dock_tiles.h"

#include "platform/file_ops.h"

#include <QUrl>

namespace quorvel {
namespace {

// The Dock's own codes for "an absolute URL string" and "an app file".
constexpr qlonglong absoluteURLStringType = 15;
constexpr qlonglong appFileType = 41;

} // namespace

QVariantMap dockTileData(const QString& appURL, const QString& label, const std::optional<QString>& bundleIdentifier) {
    // App bundles are folders, and the Dock knows a folder's URL by its trailing "/".
    const QString folder = appURL.endsWith(u'/') ? appURL : appURL + u'/';
    // QUrl leaves "[" and "]" bare in a path, where the system's own file URLs encode them and strict parsers refuse
    // them.
    const QString urlString = QUrl::fromLocalFile(folder)
                                  .toString(QUrl::FullyEncoded)
                                  .replace(u'[', QStringLiteral("%5B"))
                                  .replace(u']', QStringLiteral("%5D"));
    QVariantMap data{
        {QStringLiteral("file-data"), QVariantMap{{QStringLiteral("_CFURLString"), urlString},
                                                  {QStringLiteral("_CFURLStringType"), absoluteURLStringType}}},
        {QStringLiteral("file-label"), label},
        {QStringLiteral("file-type"), appFileType},
    };
    if (bundleIdentifier)
        data.insert(QStringLiteral("bundle-identifier"), *bundleIdentifier);
    return data;
}

QVariantMap dockFileTile(const QString& appURL, const QString& label, const std::optional<QString>& bundleIdentifier) {
    return {{QStringLiteral("tile-type"), QStringLiteral("file-tile")},
            {QStringLiteral("tile-data"), dockTileData(appURL, label, bundleIdentifier)}};
}

std::optional<QString> dockTilePath(const QVariant& tile) {
    // The type is checked at each level, so a tile of another shape gives none.
    if (tile.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant tileData = tile.toMap().value(QStringLiteral("tile-data"));
    if (tileData.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant fileData = tileData.toMap().value(QStringLiteral("file-data"));
    if (fileData.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant urlString = fileData.toMap().value(QStringLiteral("_CFURLString"));
    if (urlString.typeId() != QMetaType::QString)
        return std::nullopt;
    const QUrl url(urlString.toString());
    // Decoding turns "%20" back into a space, but the folder's trailing "/" stays in the result.
    const QString path = url.path(QUrl::FullyDecoded);
    if (!url.isValid() || path.isEmpty())
        return std::nullopt;
    return path;
}

// Callers compare the results as plain strings, so both sides must pass through here.
QString normalizedDockPath(const QString& path) {
    return files::folderKey(path);
}

std::optional<QVariantList> asDockList(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value.toList();
    for (const QVariant& tile : list) {
        // One foreign element rejects the whole list; dropping it instead would lose that entry
        // when the list is written back. An empty list passes and is not the same as none.
        if (tile.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
    }
    return list;
}

} // namespace quorvel
