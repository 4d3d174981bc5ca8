/*
 * Checks how Dock tile lists are saved to the backup folder, how old ones are pruned and how the
 * newest is put back. Times are passed in, so file names and their order don't hang on the clock.
 * Most tests save through backupDockApps, while the failure cases plant files directly, and the
 * results are read from disk with the fixture's backupNames and backupContent. Sorted by name,
 * backups run from oldest to newest, which is why tests take the first name as the next one to be
 * pruned.
 */
#include "dock_fixture.h"

#include "platform/property_list.h"
#include "profiles/app_paths.h"
#include "runtime/dock/dock_backups.h"
#include "runtime/dock/dock_restart.h"

#include "test_home.h"

#include <QDir>

using namespace quorvel;

namespace {

// The name goes into both the path and the label, so lists made from different names never compare
// equal and a backup can be told by its content.
QVariantList appList(const QString& name) {
    return {DockTest::foreignTile(QStringLiteral("/Applications/%1.app").arg(name), name)};
}

QDateTime at(int hour, int minute, int second) {
    return QDateTime(QDate(2025, 3, 9), QTime(hour, minute, second));
}

// Goes round backupDockApps, which skips an empty list, so that a test can plant content it would
// not have saved.
void writeBackup(const QString& name, const QVariant& content) {
    testsupport::makeFolder(dockBackupsURL());
    plist::writeFile(dockBackupsURL() + u'/' + name, content, plist::Format::Xml);
}

TEST_F(DockTest, BackupsAreXmlListsNamedByLocalTime) {
    EXPECT_FALSE(hasDockBackup());
    // An empty list must leave no file: as the newest backup it would make a restore fail.
    backupDockApps({}, at(9, 5, 7));
    EXPECT_TRUE(backupNames().isEmpty());

    backupDockApps(appList(QStringLiteral("Mail")), at(9, 5, 7));
    // Each part is padded with zeros, 9:05:07 giving 090507, so that sorting the names as text
    // also sorts them by time.
    EXPECT_EQ(backupNames(), QStringList{QStringLiteral("persistent-apps-20250309-090507.plist")});
    EXPECT_EQ(dockBackupsURL(), paths::appDataURL() + QStringLiteral("/DockBackups"));
    const QByteArray file =
        testsupport::readFile(dockBackupsURL() + QStringLiteral("/persistent-apps-20250309-090507.plist"));
    EXPECT_TRUE(file.startsWith("<?xml"));
    EXPECT_EQ(backupContent(backupNames().first()), appList(QStringLiteral("Mail")));
    EXPECT_TRUE(hasDockBackup());
}

TEST_F(DockTest, RotationKeepsTheTenNewestAndLeavesOtherFilesAlone) {
    testsupport::writeFile(dockBackupsURL() + QStringLiteral("/notes.txt"), "mine");
    // Holds the backup pattern but doesn't start with it. A looser match would take it for the
    // oldest backup and delete it.
    testsupport::writeFile(dockBackupsURL() + QStringLiteral("/old-persistent-apps-20200101-000000.plist"), "mine");
    for (int minute = 0; minute < 10; ++minute)
        backupDockApps(appList(QString::number(minute)), at(8, minute, 0));
    // Ten backups and the two other files. Ten is the limit, so nothing has been pruned yet.
    EXPECT_EQ(backupNames().size(), 12);

    backupDockApps(appList(QStringLiteral("newest")), at(9, 0, 0));
    const QStringList names = backupNames();
    // The eleventh backup pushes out the one from 08:00, which leaves ten and the two other files.
    EXPECT_EQ(names.size(), 12);
    EXPECT_FALSE(names.contains(QStringLiteral("persistent-apps-20250309-080000.plist")));
    EXPECT_TRUE(names.contains(QStringLiteral("persistent-apps-20250309-080100.plist")));
    EXPECT_TRUE(names.contains(QStringLiteral("notes.txt")));
    EXPECT_TRUE(names.contains(QStringLiteral("old-persistent-apps-20200101-000000.plist")));
    EXPECT_EQ(testsupport::readFile(dockBackupsURL() + QStringLiteral("/notes.txt")), QByteArray("mine"));
}

TEST_F(DockTest, BackupsWithinOneSecondAreAllKeptInOrder) {
    for (const char* name : {"first", "second", "third"})
        backupDockApps(appList(QString::fromLatin1(name)), at(9, 0, 0));
    backupDockApps(appList(QStringLiteral("later")), at(9, 0, 1));

    const QStringList names = backupNames();
    // Stops on a wrong count, as a longer list would run past the end of the four expected names
    // below.
    ASSERT_EQ(names.size(), 4);
    // The first backup of a second keeps the plain name. Those after it need names that sort
    // behind it and still before 090001.
    EXPECT_EQ(names.first(), QStringLiteral("persistent-apps-20250309-090000.plist"));
    const QStringList order{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"),
                            QStringLiteral("later")};
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(backupContent(names.at(i)), appList(order.at(i))) << names.at(i).toStdString();

    // Pruning goes by the same order: the first of the crowded second is the oldest.
    for (int second = 2; second < 9; ++second)
        backupDockApps(appList(QStringLiteral("x")), at(9, 0, second));
    // Seven more make eleven, one over the limit, so "first" goes and "second" becomes the oldest.
    EXPECT_FALSE(backupNames().contains(QStringLiteral("persistent-apps-20250309-090000.plist")));
    EXPECT_EQ(backupContent(backupNames().first()), appList(QStringLiteral("second")));
}

TEST_F(DockTest, ACrowdedSecondKeepsItsNewestBackupAfterPruning) {
    for (int i = 0; i < 12; ++i)
        backupDockApps(appList(QString::number(i)), at(9, 0, 0));

    const QStringList names = backupNames();
    ASSERT_EQ(names.size(), 10);
    // Of the twelve, 0 and 1 are pruned, so position 0 holds "2" and position 9 holds "11". Going
    // past ten also shows that the order doesn't slip where a number gains a digit.
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(backupContent(names.at(i)), appList(QString::number(i + 2))) << names.at(i).toStdString();
}

TEST_F(DockTest, RestorePutsTheNewestBackupBack) {
    writeDock(appList(QStringLiteral("Current")));
    backupDockApps(appList(QStringLiteral("Older")), at(8, 0, 0));
    backupDockApps(appList(QStringLiteral("Newest")), at(9, 0, 0));
    const int restarts = dockRestartCount();

    EXPECT_TRUE(restoreLatestDockBackup());
    EXPECT_EQ(dockOnDisk(), appList(QStringLiteral("Newest")));
    // The backup holds the tile list alone, so the other keys must come through from the file
    // being changed.
    EXPECT_EQ(dockDomainOnDisk().value(QStringLiteral("tilesize")), 48.0);
    EXPECT_EQ(dockRestartCount(), restarts + 1);
    // A restore doesn't back up the list it replaces; "Current" is not among the backups.
    EXPECT_EQ(backupNames().size(), 2);
}

TEST_F(DockTest, RestoreFailsWithoutAUsableNewestBackup) {
    const struct {
        const char* name;
        std::optional<QVariant> newest;
    } cases[] = {
        {"no backup", std::nullopt},
        {"empty list", QVariantList{}},
        {"not a list", QVariantMap{{QStringLiteral("a"), 1}}},
        {"list holding a string", QVariantList{QStringLiteral("x")}},
    };
    for (const auto& c : cases) {
        QDir(dockBackupsURL()).removeRecursively();
        testsupport::writeFile(dockBackupsURL() + QStringLiteral("/notes.txt"), "mine");
        // A good older backup lies beside each bad newest one, so a failure here also shows that
        // restoring doesn't fall back to the older one.
        if (c.newest) {
            writeBackup(QStringLiteral("persistent-apps-20250101-000000.plist"), appList(QStringLiteral("Older")));
            writeBackup(QStringLiteral("persistent-apps-20250309-090000.plist"), *c.newest);
        }
        writeDock(appList(QStringLiteral("Current")));
        const int restarts = dockRestartCount();

        EXPECT_FALSE(restoreLatestDockBackup()) << c.name;
        EXPECT_EQ(dockOnDisk(), appList(QStringLiteral("Current"))) << c.name;
        EXPECT_EQ(dockRestartCount(), restarts) << c.name;
    }
    // The folder is still that of the last case, so the usable older backup is there this time
    // too.
    testsupport::writeFile(dockBackupsURL() + QStringLiteral("/persistent-apps-20250309-090000.plist"), "garbage");
    EXPECT_FALSE(restoreLatestDockBackup());
}

} // namespace
