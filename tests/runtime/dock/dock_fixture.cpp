/*
 * Sets up and inspects the Dock's preferences file and the backup folder straight on disk, so
 * tests don't rely on the Dock functions they check to see the result. Tests write a starting
 * list, call the code, then read back the file and the backups.
 */
#include "dock_fixture.h"

#include "platform/property_list.h"
#include "runtime/dock/dock_backups.h"
#include "runtime/dock/dock_list.h"

#include "test_home.h"

#include <QDir>
#include <QUrl>

using namespace quorvel;

// The hook is set through a free function and outlives the test object, so it would otherwise run
// during a later test's write.
void DockTest::TearDown() {
    setDockReadBackHook({});
}

QString DockTest::dockPlistPath() {
    return testsupport::home() + QStringLiteral("/Library/Preferences/com.apple.dock.plist");
}

void DockTest::writeDock(const QVariantList& tiles) {
    QDir().mkpath(testsupport::home() + QStringLiteral("/Library/Preferences"));
    // The keys beside the list let a test see whether changing the list leaves the rest alone.
    const QVariantMap domain{
        {QStringLiteral("persistent-apps"), tiles},
        {QStringLiteral("tilesize"), 48.0},
        {QStringLiteral("orientation"), QStringLiteral("bottom")},
    };
    plist::writeFile(dockPlistPath(), domain, plist::Format::Binary);
}

// A file that can't be read gives an empty map, and dockOnDisk then an empty list. Tests that must
// tell this from an empty Dock compare the raw bytes.
QVariantMap DockTest::dockDomainOnDisk() {
    return plist::readDictionary(dockPlistPath()).value_or(QVariantMap{});
}

QVariantList DockTest::dockOnDisk() {
    return dockDomainOnDisk().value(QStringLiteral("persistent-apps")).toList();
}

QVariantMap DockTest::foreignTile(const QString& appPath, const QString& label) {
    const QVariantMap fileData{
        {QStringLiteral("_CFURLString"), QUrl::fromLocalFile(appPath + u'/').toString(QUrl::FullyEncoded)},
        {QStringLiteral("_CFURLStringType"), qlonglong(15)},
    };
    // The explicit length of "book" keeps its zero byte, where a plain C string would end.
    const QVariantMap tileData{
        {QStringLiteral("file-data"), fileData},
        {QStringLiteral("file-label"), label},
        {QStringLiteral("file-type"), qlonglong(41)},
        {QStringLiteral("file-mod-date"), qlonglong(3782637281)},
        {QStringLiteral("book"), QByteArray("\x62\x6f\x6f\x6b\x00\x01", 6)},
        {QStringLiteral("dock-extra"), false},
    };
    return {
        {QStringLiteral("GUID"), qlonglong(1234567)},
        {QStringLiteral("tile-type"), QStringLiteral("file-tile")},
        {QStringLiteral("tile-data"), tileData},
    };
}

// Lists other files in the folder too, so counts include strays such as notes.txt.
QStringList DockTest::backupNames() {
    QStringList names = QDir(dockBackupsURL()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QVariantList DockTest::backupContent(const QString& name) {
    const auto content = plist::readFile(dockBackupsURL() + u'/' + name);
    EXPECT_TRUE(content.has_value()) << name.toStdString();
    return content ? content->toList() : QVariantList{};
}
