/*
 * Moves real files to the Trash and checks both halves of the result: the item under files/ and
 * its .trashinfo entry under info/. Most tests work on the Trash in the data folder, found through
 * homeTrash(), and entryLines() checks an entry's form before giving back the lines that can be
 * compared. One test uses a second file system at /dev/shm and tidies up there itself. The last
 * one locks a Trash folder and expects the item to stay where it was.
 */
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/trash.h"

#include "test_home.h"
#include "unprivileged_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;

namespace {

QString homeTrash() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash"_s;
}

// The entry's lines other than the date, which changes with the clock.
QStringList entryLines(const QString& name) {
    const QString text = QString::fromUtf8(testsupport::readFile(homeTrash() + u"/info/"_s + name + u".trashinfo"_s));
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    // These checks do not stop the function, since gtest's fatal ones need a void return. With
    // fewer lines value(2) gives an empty string, which fails the date check without reading out
    // of range.
    EXPECT_EQ(lines.size(), 3) << text.toStdString();
    EXPECT_TRUE(
        lines.value(2).contains(QRegularExpression(u"^DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"_s)))
        << text.toStdString();
    return lines.mid(0, 2);
}

TEST(Trash, MovesAnItemAndRecordsWhereItCameFromUrlEscaped) {
    // The temporary home's path holds a space, which the entry must escape.
    const QString folder = home() + u"/Profiles/work #1/desktop"_s;
    testsupport::writeFile(folder + u"/Cookies"_s, "signed in");

    files::moveToTrash(folder);

    EXPECT_FALSE(files::exists(folder, files::Links::DoNotFollow));
    EXPECT_EQ(testsupport::readFile(homeTrash() + u"/files/desktop/Cookies"_s), "signed in");
    // Slashes stay as they are while the rest is escaped, so "work #1" becomes "work%20%231". The
    // check on the next line makes sure the path really holds both characters, or the comparison
    // would prove less.
    const QByteArray escaped = QUrl::toPercentEncoding(QFile::encodeName(folder), "/");
    ASSERT_TRUE(escaped.contains("%20") && escaped.contains("%231"));
    EXPECT_EQ(entryLines(u"desktop"_s), (QStringList{u"[Trash Info]"_s, u"Path="_s + QString::fromLatin1(escaped)}));
}

TEST(Trash, ItemsOfTheSameNameGetEntriesOfTheirOwn) {
    testsupport::writeFile(home() + u"/a/desktop/one"_s, "a");
    testsupport::writeFile(home() + u"/b/desktop/one"_s, "b");

    files::moveToTrash(home() + u"/a/desktop"_s);
    files::moveToTrash(home() + u"/b/desktop"_s);

    EXPECT_EQ(testsupport::readFile(homeTrash() + u"/files/desktop/one"_s), "a");
    EXPECT_EQ(testsupport::readFile(homeTrash() + u"/files/desktop 2/one"_s), "b");
    // The number belongs to the entry's name alone; Path still ends in the item's own name,
    // "desktop".
    EXPECT_TRUE(entryLines(u"desktop 2"_s).value(1).endsWith(u"/b/desktop"_s));
}

TEST(Trash, CreatesAMissingDataFolderAndRefusesAMissingItem) {
    const QString dataHome = home() + u"/fresh-data-home"_s;
    ASSERT_EQ(::setenv("XDG_DATA_HOME", QFile::encodeName(dataHome).constData(), 1), 0);
    const QString work = testsupport::makeFolder(home() + u"/work"_s);
    // Working in an empty folder of its own shows whether a Trash path was wrongly taken as
    // relative: a "files" folder would then turn up here, which is checked below.
    ASSERT_TRUE(QDir::setCurrent(work));
    testsupport::writeFile(home() + u"/old.txt"_s, "old");

    files::moveToTrash(home() + u"/old.txt"_s);

    EXPECT_FALSE(files::exists(home() + u"/old.txt"_s));
    EXPECT_EQ(testsupport::readFile(dataHome + u"/Trash/files/old.txt"_s), "old");
    EXPECT_TRUE(files::exists(dataHome + u"/Trash/info/old.txt.trashinfo"_s));
    EXPECT_FALSE(files::exists(work + u"/files"_s));
    // The first move took the file away, so the same call now has nothing to move and must throw.
    EXPECT_THROW(files::moveToTrash(home() + u"/old.txt"_s), FileError);
}

// An item on another file system cannot be renamed into the home Trash; it goes to the Trash at the top of its own
// file system, whose entry records the path from that top.
TEST(Trash, AnItemOnAnotherFileSystemGoesToThatFileSystemsTrash) {
    struct stat shm {};
    struct stat own {};
    // The test means something only if the two folders have different device numbers, as a rename
    // works only within one file system.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(home()).constData(), &own) != 0 ||
        shm.st_dev == own.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no writable file system other than the home's at /dev/shm";
    const QTemporaryDir scratch(u"/dev/shm/quorvel trash-XXXXXX"_s);
    ASSERT_TRUE(scratch.isValid());
    const QString trash = u"/dev/shm/.Trash-"_s + QString::number(::geteuid());
    // Asked before the move, which may create this Trash: one that was already there belongs to
    // the user and must outlive the test.
    const bool madeTrash = !files::exists(trash);
    const QString item = scratch.path() + u"/desktop"_s;
    testsupport::writeFile(item + u"/Cookies"_s, "signed in");

    files::moveToTrash(item);

    const QString name = QFileInfo(scratch.path()).fileName();
    // This Trash may already hold other items called "desktop", so the new entry could be "desktop
    // 2" or later. The pattern gathers the candidates and the loop picks the right one by its
    // Path.
    const QStringList entries = QDir(trash + u"/info"_s).entryList({u"desktop*.trashinfo"_s}, QDir::Files);
    QString entry;
    for (const QString& candidate : entries) {
        // The scratch folder's random name makes the path unique. The newlines on both sides make
        // the whole line match, so an absolute path such as /dev/shm/... would not pass for one
        // counted from the top.
        if (testsupport::readFile(trash + u"/info/"_s + candidate)
                .contains("\nPath=" + QUrl::toPercentEncoding(QFile::encodeName(name + u"/desktop"_s), "/") + '\n'))
            entry = candidate.chopped(int(qstrlen(".trashinfo")));
    }
    ASSERT_FALSE(entry.isEmpty()) << entries.join(u", "_s).toStdString();
    EXPECT_EQ(testsupport::readFile(trash + u"/files/"_s + entry + u"/Cookies"_s), "signed in");
    EXPECT_FALSE(files::exists(item));
    EXPECT_FALSE(files::exists(homeTrash() + u"/files/desktop"_s));

    // Only this test's item and entry are removed, leaving whatever else lies in that Trash.
    files::removeItem(trash + u"/files/"_s + entry);
    files::removeItem(trash + u"/info/"_s + entry + u".trashinfo"_s);
    if (madeTrash)
        files::removeItem(trash);
}

// A Trash made by root, say by a file manager once run with sudo: nothing may move, nothing may be left half done,
// and the call must end (Qt's own move to the Trash loops for ever on it).
TEST(Trash, AReadOnlyTrashFolderRefusesWithAMessage) {
    // Each folder is locked in turn while the other stays writable, so a move that gets through
    // its first half and fails in the second is covered too.
    const struct Case { const char* folder; } cases[] = {{"info"}, {"files"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString item = home() + u"/Profiles/work/desktop"_s;
        testsupport::writeFile(item + u"/Cookies"_s, "signed in");
        const QString locked = testsupport::makeFolder(homeTrash() + u'/' + QLatin1String(c.folder));
        testsupport::makeFolder(homeTrash() + u"/files"_s);
        testsupport::makeFolder(homeTrash() + u"/info"_s);
        // The mode is set last, once both folders exist. 0555 still lets the folder be listed but
        // nothing be created in it.
        files::setMode(locked, 0555);

        // Root may write despite the mode, so the move has to run without privileges for the lock
        // to count.
        const QByteArray message = testsupport::unprivilegedValue(
            [&item] {
                try {
                    files::moveToTrash(item);
                } catch (const FileError& error) {
                    // The error is caught in here and handed back as UTF-8 bytes, which keep the
                    // curly quotes of the message for the comparison below.
                    return error.message().toUtf8();
                }
                ADD_FAILURE() << "the move to a read-only Trash succeeded";
                return QByteArray();
            },
            10000);

        EXPECT_EQ(QString::fromUtf8(message),
                  item + u": the Trash folder “"_s + locked + u"” cannot be written to (Permission denied)"_s);
        EXPECT_EQ(testsupport::readFile(item + u"/Cookies"_s), "signed in");
        files::setMode(locked, 0755);
        // Both must be empty, not just the locked one: with files/ locked, an entry already
        // written to info/ would point to an item that never arrived.
        EXPECT_TRUE(QDir(homeTrash() + u"/files"_s).isEmpty());
        EXPECT_TRUE(QDir(homeTrash() + u"/info"_s).isEmpty());
        // The next case builds its Trash from nothing, so no mode or entry carries over.
        files::removeItem(homeTrash());
    }
}

} // namespace
