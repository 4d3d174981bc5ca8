/*
 * Checks the conversions between the path of an app bundle and the nested dictionaries of a Dock
 * tile, in both directions: building tile data from a path, a label and an optional identifier,
 * and reading the path back out. It also covers bringing different spellings of one path to a
 * single form and telling a list of tiles from other values. Expected dictionaries and URLs are
 * written out in full, so a changed key, value or escape fails. The path comparison works on a
 * real folder and symbolic link in the test home.
 */
#include "runtime/dock/dock_tiles.h"

#include "test_home.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

TEST(DockTiles, TileDataHasTheDocksFormWithAnEncodedFolderURL) {
    // The name holds a space, an "ö" and a "#". In UTF-8 the "ö" is two bytes and becomes %C3%B6;
    // a bare "#" would start the URL's fragment and cut the path short.
    const QVariantMap data = dockTileData(QStringLiteral("/Users/ann/Applications/Quorvel Profiles/Claude Wörk #1.app"),
                                          QStringLiteral("Claude Wörk #1"), std::nullopt);
    const QVariantMap expected{
        {QStringLiteral("file-data"),
         QVariantMap{
             {QStringLiteral("_CFURLString"),
              QStringLiteral("file:///Users/ann/Applications/Quorvel%20Profiles/Claude%20W%C3%B6rk%20%231.app/")},
             {QStringLiteral("_CFURLStringType"), qlonglong(15)}}},
        {QStringLiteral("file-label"), QStringLiteral("Claude Wörk #1")},
        {QStringLiteral("file-type"), qlonglong(41)},
    };
    // Comparing the whole dictionary also proves that a missing identifier adds no
    // "bundle-identifier" key.
    EXPECT_EQ(data, expected);

    // This path already ends in a slash, and its URL must not end in two.
    const QVariantMap withIdentifier = dockTileData(QStringLiteral("/A/Claude.app/"), QStringLiteral("Claude A"),
                                                    QStringLiteral("com.quorvel.profile.3f2a9c1b"));
    EXPECT_EQ(withIdentifier.value(QStringLiteral("bundle-identifier")).toString(),
              QStringLiteral("com.quorvel.profile.3f2a9c1b"));
    EXPECT_EQ(withIdentifier.value(QStringLiteral("file-data")).toMap().value(QStringLiteral("_CFURLString")),
              QStringLiteral("file:///A/Claude.app/"));

    // Brackets are no URL path characters: left bare, strict parsers refuse the whole URL.
    const QString bracketed = QStringLiteral("/A/Claude [Work] 100%.app");
    const QVariantMap bracketedData = dockTileData(bracketed, QStringLiteral("Claude [Work] 100%"), std::nullopt);
    EXPECT_EQ(bracketedData.value(QStringLiteral("file-data")).toMap().value(QStringLiteral("_CFURLString")),
              QStringLiteral("file:///A/Claude%20%5BWork%5D%20100%25.app/"));
    // Reading undoes the escapes; the slash at the end stays, as the URL names a folder.
    EXPECT_EQ(dockTilePath(QVariantMap{{QStringLiteral("tile-data"), bracketedData}}), bracketed + u'/');

    const QVariantMap tile = dockFileTile(QStringLiteral("/A/Claude.app"), QStringLiteral("Claude A"), std::nullopt);
    EXPECT_EQ(tile.size(), 2);
    EXPECT_EQ(tile.value(QStringLiteral("tile-type")).toString(), QStringLiteral("file-tile"));
    EXPECT_EQ(dockTilePath(tile), QStringLiteral("/A/Claude.app/"));
}

TEST(DockTiles, PathNeedsEveryStepOfTheWay) {
    const auto tileWith = [](const QVariant& fileData) {
        return QVariantMap{{QStringLiteral("tile-data"), QVariantMap{{QStringLiteral("file-data"), fileData}}}};
    };
    const auto urlData = [](const QVariant& url) { return QVariantMap{{QStringLiteral("_CFURLString"), url}}; };
    // The first row has the whole chain from tile-data over file-data to _CFURLString. The others
    // break it at one step and must give no path at all.
    const struct {
        const char* name;
        QVariant tile;
        std::optional<QString> path;
    } cases[] = {
        {"encoded URL", tileWith(urlData(QStringLiteral("file:///Applications/My%20App.app/"))),
         QStringLiteral("/Applications/My App.app/")},
        {"tile not a dictionary", QVariantList{}, std::nullopt},
        {"no tile-data", QVariantMap{{QStringLiteral("tile-type"), QStringLiteral("spacer-tile")}}, std::nullopt},
        {"tile-data not a dictionary", QVariantMap{{QStringLiteral("tile-data"), QStringLiteral("x")}}, std::nullopt},
        {"file-data not a dictionary", tileWith(QStringLiteral("file:///A.app/")), std::nullopt},
        {"no URL string", tileWith(QVariantMap{}), std::nullopt},
        {"URL not a string", tileWith(urlData(qlonglong(7))), std::nullopt},
        {"empty URL", tileWith(urlData(QString())), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dockTilePath(c.tile), c.path) << c.name;
}

TEST(DockTiles, TildeAndSymbolicLinksCompareEqual) {
    const QString home = testsupport::home();
    testsupport::makeFolder(home + QStringLiteral("/Applications/Real.app"));
    ASSERT_TRUE(QFile::link(home + QStringLiteral("/Applications"), home + QStringLiteral("/Apps")));

    // The normal form drops the slash that dockTilePath leaves at the end, so a path read from a
    // tile must be normalized before it is compared.
    const QString wanted = normalizedDockPath(home + QStringLiteral("/Applications/Real.app/"));
    EXPECT_EQ(wanted, home + QStringLiteral("/Applications/Real.app"));
    EXPECT_EQ(normalizedDockPath(QStringLiteral("~/Applications/Real.app")), wanted);
    EXPECT_EQ(normalizedDockPath(home + QStringLiteral("/Apps/Real.app")), wanted);
    // Tilde, link, "." and the slash at the end, all in one path.
    EXPECT_EQ(normalizedDockPath(QStringLiteral("~/Apps/./Real.app/")), wanted);
    // Other.app was never created: a path whose last part is missing must still differ.
    EXPECT_NE(normalizedDockPath(home + QStringLiteral("/Apps/Other.app")), wanted);
}

TEST(DockTiles, OnlyArraysOfDictionariesAreDockLists) {
    EXPECT_EQ(asDockList(QVariantList{QVariantMap{}, QVariantMap{}})->size(), 2);
    // An empty array is a valid list with no tiles, which is not the same as a refusal.
    EXPECT_EQ(asDockList(QVariantList{})->size(), 0);
    // One wrong item refuses the whole list; it is not dropped from it.
    EXPECT_FALSE(asDockList(QVariantList{QVariantMap{}, QStringLiteral("x")}));
    EXPECT_FALSE(asDockList(QVariantMap{}));
    EXPECT_FALSE(asDockList(QVariant()));
}

} // namespace
