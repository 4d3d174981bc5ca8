/*
 * Checks writeWithBackup against real files under a temporary home: what ends up in the file, what
 * the ".quorvel-bak" copy beside it holds, and what happens to modes, links and the old text when
 * a step fails. The tests mostly seed a file, write once or more, then read both file and copy
 * back. The order of writes matters, because the copy is taken from what the first replacing write
 * finds and later writes must not touch it. Tests that depend on permission bits do their writes
 * inside runUnprivileged, since root is not held back by those bits, and reset the mode
 * afterwards.
 */
#include "setup/config/write_with_backup.h"

#include "platform/error.h"
#include "platform/file_ops.h"

#include "file_size_limit.h"
#include "test_home.h"
#include "unprivileged_run.h"

#include <QFile>
#include <QFileInfo>

#include <sys/inotify.h>
#include <unistd.h>

#include <optional>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

TEST(WriteWithBackup, KeepsTheFirstVersionTheSystemReplaces) {
    const QString file = home() + u"/new profile/code/settings.json"_s;
    const QString backup = file + u".quorvel-bak"_s;

    // Neither the file nor "new profile/code" has been made by the test, so this call has to
    // create the folders as well.
    writeWithBackup(u"first"_s, file);
    EXPECT_EQ(readFile(file), "first");
    EXPECT_FALSE(files::exists(backup)) << "a file the system creates has no first version to keep";

    writeWithBackup(u"second"_s, file);
    EXPECT_EQ(readFile(backup), "first");

    // Two writes could not tell "keep the first version" from "keep the previous one". After the
    // third, a copy refreshed on each write would hold "second" instead of "first".
    writeWithBackup(u"third"_s, file);
    EXPECT_EQ(readFile(file), "third");
    EXPECT_EQ(readFile(backup), "first");
}

// The first version appears whole under its name, by a rename, never written there byte by byte: a kill halfway
// leaves only the partial copy, which the next write replaces.
TEST(WriteWithBackup, TheFirstVersionIsRenamedIntoPlace) {
    const QString folder = home() + u"/code"_s;
    const QString file = folder + u"/settings.json"_s;
    writeFile(file, "first");
    // "fir" stands for a copy cut off after three of its five bytes. Taking it as finished or
    // appending to it would give a backup other than "first".
    writeFile(file + u".quorvel-bak.partial"_s, "fir");
    // Non-blocking, so that the read loop below ends with -1 once the queue is empty instead of
    // waiting for more events. The watch starts after the files above are written, which keeps
    // their events out of the queue.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO), 0);

    writeWithBackup(u"second"_s, file);
    EXPECT_EQ(readFile(file + u".quorvel-bak"_s), "first");
    EXPECT_FALSE(files::exists(file + u".quorvel-bak.partial"_s));

    // Stays empty when no event names the backup, so that a missing event fails on its own and is
    // not mistaken for a mask of 0.
    std::optional<uint32_t> backupEvents;
    // The kernel fills this with inotify_event records that are read through a cast, so the bytes
    // need that type's alignment.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t length; (length = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // An event without a name has a len of 0 and nothing to read in name. Names are padded
            // with null bytes, and building a QByteArray from the pointer stops at the first of
            // them.
            if (event->len && QByteArray(event->name) == "settings.json.quorvel-bak")
                backupEvents = backupEvents.value_or(0) | event->mask;
            // Records vary in size: len counts the name with its padding, so header plus len is
            // where the next one starts.
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    ASSERT_TRUE(backupEvents);
    // The masks were combined with "or", so one IN_CREATE under the final name, even if a rename
    // followed, would make this unequal.
    EXPECT_EQ(*backupEvents, uint32_t(IN_MOVED_TO));
}

TEST(WriteWithBackup, BacksUpTheUsersOwnFileOnTheFirstWriteAndForGood) {
    const QString file = home() + u"/code/CLAUDE.md"_s;
    // The two-byte é and the CRLF would show a backup that went through a text conversion instead
    // of being copied byte for byte.
    writeFile(file, "the user's own \xc3\xa9 words\r\n");
    writeWithBackup(u"ours"_s, file);
    writeWithBackup(u"ours again"_s, file);
    EXPECT_EQ(readFile(file + u".quorvel-bak"_s), "the user's own \xc3\xa9 words\r\n");
    EXPECT_EQ(backupPath(file), file + u".quorvel-bak"_s);
}

TEST(WriteWithBackup, NewFilesAreForTheOwnerOnlyAndExistingOnesKeepTheirMode) {
    const QString created = home() + u"/code/.claude.json"_s;
    writeWithBackup(u"{}"_s, created);
    EXPECT_EQ(files::mode(created), 0600u);
    writeWithBackup(u"{ }"_s, created);
    EXPECT_EQ(files::mode(created), 0600u);

    const QString shared = home() + u"/code/CLAUDE.md"_s;
    writeFile(shared, "readable by all");
    // 0644 differs from the 0600 that new files get, so a replacement that took the mode of a new
    // file would be noticed.
    files::setMode(shared, 0644);
    writeWithBackup(u"still readable"_s, shared);
    EXPECT_EQ(files::mode(shared), 0644u);
}

TEST(WriteWithBackup, ALinkedFileIsBackedUpAsItsBytesAndWrittenThroughTheLink) {
    const QString target = home() + u"/dotfiles/CLAUDE.md"_s;
    const QString file = home() + u"/code/CLAUDE.md"_s;
    writeFile(target, "the first version");
    testsupport::makeLink(target, file);

    writeWithBackup(u"second"_s, file);
    writeWithBackup(u"third"_s, file);

    const QString backup = file + u".quorvel-bak"_s;
    // If the link itself had been copied, the backup would lead to the same target and read
    // "third" by now.
    EXPECT_FALSE(QFileInfo(backup).isSymLink());
    EXPECT_EQ(readFile(backup), "the first version");
    EXPECT_TRUE(QFileInfo(file).isSymLink()) << "the dotfiles link stays";
    EXPECT_EQ(readFile(target), "third");
}

TEST(WriteWithBackup, AWritableFileInAFolderThatRefusesNewFilesIsWrittenInPlaceOnlyAfterItsBackup) {
    const QString dotfiles = home() + u"/dotfiles"_s;
    const QString target = dotfiles + u"/CLAUDE.md"_s;
    const QString file = home() + u"/code/CLAUDE.md"_s;
    const QString unlinked = dotfiles + u"/settings.json"_s;
    writeFile(target, "the first version");
    writeFile(unlinked, "{}");
    testsupport::makeLink(target, file);
    // Without the write bit the folder takes no new names, so no replacement can be prepared
    // beside the target and renamed over it. The target can still be opened for writing, and the
    // link's own folder still has room for the backup.
    files::setMode(dotfiles, 0555);

    testsupport::runUnprivileged([&] {
        writeWithBackup(u"second"_s, file);
        EXPECT_EQ(readFile(target), "second");
        EXPECT_TRUE(QFileInfo(file).isSymLink());
        EXPECT_EQ(readFile(file + u".quorvel-bak"_s), "the first version");

        // Beside a file in the folder itself no backup can be made: the folder is named as what refuses.
        try {
            writeWithBackup(u"{\"a\": 1}"_s, unlinked);
            ADD_FAILURE() << "the write went ahead without a backup";
        } catch (const Error& error) {
            EXPECT_TRUE(error.message().startsWith(u"The folder “~/dotfiles” doesn't allow new files"_s))
                << error.message().toStdString();
        }
        EXPECT_EQ(readFile(unlinked), "{}");
    });
    // The write bit has to come back before entries can be removed from the folder by anyone but
    // root.
    files::setMode(dotfiles, 0755);
}

// A file the user may write but not read cannot be backed up: a write that promised its first version is kept
// refuses and leaves it, one that did not goes ahead.
TEST(WriteWithBackup, AWriteThatRequiresTheBackupRefusesWhenItCannotBeMade) {
    const QString file = home() + u"/code/.claude.json"_s;
    const QString backup = file + u".quorvel-bak"_s;
    writeFile(file, "{\"theirs\": 1}");
    // Write-only: the new text could be saved, but copying the first version needs a read.
    files::setMode(file, 0200);

    testsupport::runUnprivileged([&] {
        try {
            writeWithBackup(u"{}"_s, file, Backup::required);
            ADD_FAILURE() << "the write went ahead without the backup it promised";
        } catch (const Error& error) {
            EXPECT_TRUE(
                error.message().startsWith(u"“.claude.json” couldn't be kept as “.claude.json.quorvel-bak” ("_s))
                << error.message().toStdString();
            EXPECT_TRUE(error.message().endsWith(u"), so it was left unchanged."_s)) << error.message().toStdString();
        }
        // Not following links means that even a dangling link left at the backup's path would
        // count as existing.
        EXPECT_FALSE(files::exists(backup, files::Links::DoNotFollow));
    });
    files::setMode(file, 0600);
    EXPECT_EQ(readFile(file), "{\"theirs\": 1}");

    files::setMode(file, 0200);
    // The same file and mode without Backup::required: the failed copy no longer stops the write,
    // and no backup is left behind.
    testsupport::runUnprivileged([&] { writeWithBackup(u"{}"_s, file); });
    files::setMode(file, 0600);
    EXPECT_EQ(readFile(file), "{}");
    EXPECT_FALSE(files::exists(backup, files::Links::DoNotFollow));
}

// A disk that fills up while a linked file is written in place: the file keeps the version the user had, and the
// backup the first one.
TEST(WriteWithBackup, AnInPlaceSaveThatDoesNotFitLeavesTheFileAsItWas) {
    const QString dotfiles = home() + u"/dotfiles"_s;
    const QString target = dotfiles + u"/CLAUDE.md"_s;
    const QString file = home() + u"/code/CLAUDE.md"_s;
    writeFile(target, "the first version");
    testsupport::makeLink(target, file);
    files::setMode(dotfiles, 0555);

    testsupport::runUnprivileged([&] {
        // This save fits and makes the backup, so the failing one below has a text to preserve
        // that differs from the backup's.
        writeWithBackup(u"the second version, saved in place"_s, file);
        ASSERT_EQ(readFile(target), "the second version, saved in place");
        {
            // The saved text is 34 bytes and fits within 64, while the next is 17 + 100 = 117
            // bytes and does not. The inner braces end the limit before the results are checked.
            const testsupport::FileSizeLimit fullDisk(64);
            try {
                writeWithBackup(u"a third version, "_s + QString(100, u'x'), file);
                ADD_FAILURE() << "the write went ahead";
            } catch (const Error& error) {
                EXPECT_TRUE(error.message().endsWith(u"File too large"_s)) << error.message().toStdString();
            }
        }
        EXPECT_EQ(readFile(target), "the second version, saved in place");
        EXPECT_EQ(readFile(file + u".quorvel-bak"_s), "the first version");
        EXPECT_TRUE(QFileInfo(file).isSymLink());
    });
    files::setMode(dotfiles, 0755);
}

TEST(WriteWithBackup, AnythingAtTheBackupsPlaceIsLeftAlone) {
    const QString file = home() + u"/code/settings.json"_s;
    writeFile(file, "old");
    // The link dangles, so a check that follows links would report the place as free, and a copy
    // written through it would create "gone". The last two checks rule out both replacing the link
    // and writing through it.
    testsupport::makeLink(home() + u"/gone"_s, file + u".quorvel-bak"_s);
    writeWithBackup(u"new"_s, file);
    EXPECT_EQ(readFile(file), "new");
    EXPECT_TRUE(files::exists(file + u".quorvel-bak"_s, files::Links::DoNotFollow));
    EXPECT_FALSE(files::exists(home() + u"/gone"_s));
}

TEST(WriteWithBackup, FailuresThrowAndWriteNothing) {
    writeFile(home() + u"/blocked"_s, "a file where a folder should be");
    // "blocked" is a plain file, so the folders below it cannot be created.
    EXPECT_THROW(writeWithBackup(u"x"_s, home() + u"/blocked/code/settings.json"_s), Error);

    // Here the parent folder is fine, but the path to be written is itself a folder.
    const QString folderInTheWay = testsupport::makeFolder(home() + u"/code/CLAUDE.md"_s);
    EXPECT_THROW(writeWithBackup(u"x"_s, folderInTheWay), Error);
}

} // namespace
