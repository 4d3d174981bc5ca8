/*
 * Sets up what a removal test works on: profiles with real folders on disk, saved in a store, and
 * a reader for what ended up in the Trash. New profiles go through one path that writes a file
 * into both folders and saves the list. The copied-profile setup adds a source folder on top and
 * links the stored profile to it.
 */
#include "removal_fixture.h"

#include "hang_deadline.h"
#include "test_home.h"

#include "profiles/app_paths.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace quorvel::testsupport {

// The store takes the clock and the hooks, so both must stay declared before it in the class.
RemovalTest::RemovalTest() : store(paths::profilesFileURL(), paths::profilesRootURL(), clock, recorder.hooks) {}

Profile RemovalTest::addCreated(const QString& name) {
    const ProfileStore::Folders folders = store.newFolders(name);
    return addProfile(name, folders.desktopDir, folders.codeDir);
}

Profile RemovalTest::addProfile(const QString& name, const QString& desktopDir, const QString& codeDir) {
    Profile profile;
    profile.id = QUuid::createUuid();
    profile.name = name;
    profile.desktopDir = desktopDir;
    profile.codeDir = codeDir;
    writeFile(desktopDir + QStringLiteral("/Local State"), "{}");
    writeFile(codeDir + QStringLiteral("/settings.json"), "{}");
    // `setProfiles` takes the whole list, so the new profile is appended to what is already
    // stored.
    QList<Profile> profiles = store.profiles();
    profiles.append(profile);
    store.setProfiles(profiles);
    store.save();
    return profile;
}

QString RemovalTest::trashedItem(const QString& name) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files/") +
           name;
}

QString RemovalTest::trashInfo(const QString& name) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/info/") +
           name + QStringLiteral(".trashinfo");
}

CopiedProfileTest::CopiedProfileTest() {
    source = makeFolder(home() + u"/Library/Application Support/Claude-Old"_s);
    writeFile(source + u"/Local State"_s, "{}");
    copy = addCreated(u"Copy"_s);
    copy.importedFrom = source;
    // `copy` is the test's own value; without this the stored profile would have no source.
    store.update(copy);
}

bool CopiedProfileTest::deleteAndWait(SourceDeletion& which, const QUuid& id, const QString& path) {
    if (!which.deleteSource(id, path))
        return false;
    // The outcome arrives through the event loop, so `error()` says nothing final before `busy()`
    // ends.
    EXPECT_TRUE(QTest::qWaitFor([&which] { return !which.busy(); }, hangDeadlineMs));
    return which.error().isEmpty();
}

QMap<QString, QString> RemovalTest::trashedItems() {
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash"_s;
    QMap<QString, QString> items;
    for (const QString& record : QDir(trash + u"/info"_s).entryList({u"*.trashinfo"_s}, QDir::Files)) {
        const QString text = QString::fromUtf8(readFile(trash + u"/info/"_s + record));
        for (const QString& line : text.split(u'\n')) {
            // A record "Old.trashinfo" with the line "Path=/home/a%20b" gives the key "/home/a b"
            // and the value "<trash>/files/Old": `mid(5)` skips "Path=", and `chopped` drops the
            // ten characters of the suffix.
            if (line.startsWith(u"Path="_s))
                items.insert(QUrl::fromPercentEncoding(line.mid(5).toUtf8()),
                             trash + u"/files/"_s + record.chopped(int(qstrlen(".trashinfo"))));
        }
    }
    return items;
}

} // namespace quorvel::testsupport
