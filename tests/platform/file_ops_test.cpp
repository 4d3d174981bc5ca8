/*
 * Puts the files functions through copying, moving, exchanging, writing, reading and path handling
 * on real files below the test home. Failures that are hard to bring about are forced: a file size
 * limit plays the full disk, and replaceable hooks make the no-replace rename and the space
 * reservation fail with a chosen errno. The limits hold for a scope and the hooks until they are
 * reset, so both have to be gone before later checks run. Names such as source and copy recur
 * between tests while copyItem refuses an existing destination, so a test needs a home without
 * leftovers.
 */
#include "platform/error.h"
#include "platform/file_ops.h"

#include "file_size_limit.h"
#include "test_home.h"
#include "unprivileged_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;

namespace {

TEST(FileOps, CopyKeepsTreeLinksAndModesAndNeverReplaces) {
    const QString source = home() + u"/source"_s;
    testsupport::writeFile(source + u"/tool.sh"_s, "#!/bin/sh\n");
    // With the common umask of 022 a new file would get 0644 and a new folder 0755, so 0750 here
    // and 0711 below can be found in the copy only if the modes were carried over.
    files::setMode(source + u"/tool.sh"_s, 0750);
    testsupport::writeFile(source + u"/sub/deep/data.txt"_s, "data");
    files::setMode(source + u"/sub"_s, 0711);
    // One relative link with a target inside the tree and one absolute link to nothing: the first
    // shows that link texts are kept as they are, the second that a link is copied without opening
    // its target.
    testsupport::makeLink(u"sub/deep/data.txt"_s, source + u"/relative-link"_s);
    testsupport::makeLink(u"/nowhere/at/all"_s, source + u"/dangling"_s);

    const QString copy = home() + u"/copy"_s;
    files::copyItem(source, copy);
    EXPECT_EQ(testsupport::readFile(copy + u"/sub/deep/data.txt"_s), "data");
    EXPECT_EQ(files::mode(copy + u"/tool.sh"_s), 0750u);
    EXPECT_EQ(files::mode(copy + u"/sub"_s), 0711u);
    // The link's text was copied unchanged, so it now leads into the copy. Had it been resolved
    // first, it would still point into the source tree.
    EXPECT_EQ(QFileInfo(copy + u"/relative-link"_s).symLinkTarget(), copy + u"/sub/deep/data.txt"_s);
    EXPECT_EQ(QFile::symLinkTarget(copy + u"/dangling"_s), u"/nowhere/at/all"_s);
    // exists() follows links unless told otherwise, so a dangling link counts as missing in the
    // plain form and as present with DoNotFollow.
    EXPECT_TRUE(files::exists(copy + u"/dangling"_s, files::Links::DoNotFollow));
    EXPECT_FALSE(files::exists(copy + u"/dangling"_s));

    // A link at the top is copied as a link too.
    files::copyItem(source + u"/relative-link"_s, home() + u"/link-copy"_s);
    EXPECT_TRUE(QFileInfo(home() + u"/link-copy"_s).isSymLink());

    // An existing destination, even a dangling link, is never replaced or merged into.
    testsupport::writeFile(home() + u"/taken"_s, "keep");
    EXPECT_THROW(files::copyItem(source + u"/tool.sh"_s, home() + u"/taken"_s), FileError);
    EXPECT_EQ(testsupport::readFile(home() + u"/taken"_s), "keep");
    EXPECT_THROW(files::copyItem(source, copy), FileError);
    // The usual cp would have put the source inside the existing folder; copyItem refuses and
    // leaves nothing there.
    EXPECT_FALSE(files::exists(copy + u"/source"_s));
    // The destination is a dangling link. A check that follows links would take the place for
    // free, and the copy could end up wherever the link points.
    EXPECT_THROW(files::copyItem(source, source + u"/dangling"_s), FileError);
    EXPECT_THROW(files::copyItem(home() + u"/missing"_s, home() + u"/elsewhere"_s), FileError);
}

// A disk that fills up during the copy: the failure names the copy's file and the system's own reason, not the
// "Input/output error" a copy cut short is often told as, and nothing of the copy is left.
TEST(FileOps, FailedCopyTellsWhyAndLeavesNoHalfMadeDestination) {
    const QString source = home() + u"/source"_s;
    testsupport::writeFile(source + u"/a.txt"_s, "a");
    // 256 KiB against a limit of 64 KiB: a.txt fits and this file does not, so the copy fails with
    // part of the tree possibly made already.
    testsupport::writeFile(source + u"/big.bin"_s, QByteArray(256 * 1024, 'x'));
    const QString copy = home() + u"/copy"_s;
    try {
        // The limit ends with the try block, before the handler and the checks below run. Writing
        // past it fails with EFBIG, which is why the expected message is built from that error.
        const testsupport::FileSizeLimit fullDisk(64 * 1024);
        files::copyItem(source, copy);
        ADD_FAILURE() << "the copy went through";
    } catch (const FileError& error) {
        EXPECT_EQ(error.message(), copy + u"/big.bin: "_s + QString::fromLocal8Bit(std::strerror(EFBIG)));
    }
    // DoNotFollow, so that a leftover of any kind counts, even a link without a target.
    EXPECT_FALSE(files::exists(copy, files::Links::DoNotFollow));
}

TEST(FileOps, MoveNeverReplacesAndRemoveTakesWholeTrees) {
    testsupport::writeFile(home() + u"/a/file.txt"_s, "a");
    testsupport::writeFile(home() + u"/b"_s, "b");
    // A folder moved onto an existing file: the call fails, and both sides are checked to be as
    // they were.
    EXPECT_THROW(files::moveItem(home() + u"/a"_s, home() + u"/b"_s), FileError);
    EXPECT_EQ(testsupport::readFile(home() + u"/b"_s), "b");
    EXPECT_TRUE(files::exists(home() + u"/a/file.txt"_s));

    files::moveItem(home() + u"/a"_s, home() + u"/moved"_s);
    EXPECT_FALSE(files::exists(home() + u"/a"_s));
    EXPECT_EQ(testsupport::readFile(home() + u"/moved/file.txt"_s), "a");
    // The source was moved away above, so this fails for want of a source; the destination is
    // free.
    EXPECT_THROW(files::moveItem(home() + u"/a"_s, home() + u"/c"_s), FileError);

    // Removing a link removes the link, not what it points to.
    testsupport::makeLink(home() + u"/moved"_s, home() + u"/link"_s);
    files::removeItem(home() + u"/link"_s);
    EXPECT_TRUE(files::exists(home() + u"/moved/file.txt"_s));
    testsupport::writeFile(home() + u"/moved/x/y/z.txt"_s);
    files::removeItem(home() + u"/moved"_s);
    EXPECT_FALSE(files::exists(home() + u"/moved"_s, files::Links::DoNotFollow));
    // Removing something that is already gone is an error here, not a silent success.
    EXPECT_THROW(files::removeItem(home() + u"/moved"_s), FileError);
}

// File systems whose rename cannot refuse to replace answer EINVAL (or, older kernels, ENOSYS).
TEST(FileOps, MoveStillNeverReplacesWithoutANoReplaceRename) {
    // Both errno values have to lead to the other way of moving instead of being passed on as a
    // failure of the move.
    for (const int missing : {EINVAL, ENOSYS}) {
        // Stands in for the rename call and follows its convention: -1 as the result and the
        // reason in errno. It stays in force until it is replaced.
        files::detail::setNoReplaceRename([missing](const QByteArray&, const QByteArray&) {
            errno = missing;
            return -1;
        });
        // A folder for each errno, so that the second round does not meet the names the first one
        // left behind.
        const QString root = testsupport::makeFolder(home() + u"/errno "_s + QString::number(missing));
        testsupport::writeFile(root + u"/file"_s, "file");
        testsupport::writeFile(root + u"/folder/inside"_s, "inside");
        testsupport::writeFile(root + u"/taken"_s, "taken");

        EXPECT_THROW(files::moveItem(root + u"/file"_s, root + u"/taken"_s), FileError);
        // A file and a folder are both tried against the taken name, since system calls treat the
        // two differently when the destination exists.
        EXPECT_THROW(files::moveItem(root + u"/folder"_s, root + u"/taken"_s), FileError);
        EXPECT_EQ(testsupport::readFile(root + u"/taken"_s), "taken");

        files::moveItem(root + u"/file"_s, root + u"/file moved"_s);
        files::moveItem(root + u"/folder"_s, root + u"/folder moved"_s);
        // The full listing also shows that nothing extra remains, such as a placeholder under the
        // new name or the source under its old one.
        EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                  (QStringList{u"file moved"_s, u"folder moved"_s, u"taken"_s}));
        EXPECT_EQ(testsupport::readFile(root + u"/file moved"_s), "file");
        EXPECT_EQ(testsupport::readFile(root + u"/folder moved/inside"_s), "inside");
    }
    // The hook outlives this test's scope, so it is taken out again here; later moves would
    // otherwise still get the forced error.
    files::detail::setNoReplaceRename({});
}

TEST(FileOps, ExchangeSwapsTwoWholeItemsOrNothing) {
    const QString first = home() + u"/new.app"_s;
    const QString second = home() + u"/apps/Quorvel.app"_s;
    testsupport::writeFile(first + u"/Contents/new.txt"_s, "new");
    testsupport::writeFile(second + u"/Contents/old.txt"_s, "old");
    // The folders trade places with all they contain. Afterwards each path exists and holds the
    // other's content, so the old version can still be found under the first path.
    files::exchangeItems(first, second);
    EXPECT_TRUE(QFile::exists(second + u"/Contents/new.txt"_s));
    EXPECT_FALSE(QFile::exists(second + u"/Contents/old.txt"_s));
    EXPECT_TRUE(QFile::exists(first + u"/Contents/old.txt"_s));

    // Both items have to exist. With one missing the call throws, and the other stays where it was
    // instead of being moved over.
    EXPECT_THROW(files::exchangeItems(first, home() + u"/missing.app"_s), FileError);
    EXPECT_TRUE(QFile::exists(first + u"/Contents/old.txt"_s));
    EXPECT_FALSE(QFile::exists(home() + u"/missing.app"_s));
}

// A file that already holds the bytes keeps its inode and time; anything else is written as writeAtomically would.
TEST(FileOps, AWriteWhenChangedLeavesAFileThatHoldsTheBytesAlone) {
    struct Case {
        const char* name;
        QByteArray before;
        unsigned modeBefore;
        files::Access access;
        bool written;
        unsigned modeAfter;
    };
    // "sane" and "same" have the same length, so comparing sizes is not enough, and "same, more"
    // begins with the wanted bytes, so comparing only that many is not enough either. Access
    // counts too: with OwnerOnly a file of mode 0644 is rewritten to 0600 although its bytes
    // match, while 0700 gives nothing to others and is left alone. OwnerOnlyWhenNew accepts the
    // 0640 of an existing file.
    const QList<Case> cases{
        {"same bytes", "same\n", 0644, files::Access::Unchanged, false, 0644},
        {"other bytes of the same length", "sane\n", 0644, files::Access::Unchanged, true, 0644},
        {"a longer file that begins with them", "same\nmore\n", 0644, files::Access::Unchanged, true, 0644},
        {"same bytes, private", "same\n", 0700, files::Access::OwnerOnly, false, 0700},
        {"same bytes, but others may read them", "same\n", 0644, files::Access::OwnerOnly, true, 0600},
        {"same bytes, mode kept", "same\n", 0640, files::Access::OwnerOnlyWhenNew, false, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home() + u"/when changed/file"_s;
        files::createFolders(QFileInfo(path).absolutePath());
        // Starts each case with a new file, so no mode or content carries over from the case
        // before. In the first round there is nothing to remove, which this call tolerates.
        files::tryRemoveItem(path);
        files::writeAtomically(path, c.before);
        files::setMode(path, c.modeBefore);
        // Taken after the mode is set, so that a difference later on can come only from the call
        // under test.
        const std::optional<files::FileSignature> before = files::fileSignature(path);
        ASSERT_TRUE(before);

        EXPECT_EQ(files::writeAtomicallyWhenChanged(path, "same\n", c.access), c.written);
        EXPECT_EQ(testsupport::readFile(path), "same\n");
        // The returned flag has to agree with the disk: the signature differs exactly when the
        // call says that it wrote.
        EXPECT_EQ(files::fileSignature(path) != before, c.written);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type bits, which st_mode holds as well, and keeps the permission
        // bits with setuid, setgid and sticky.
        EXPECT_EQ(info.st_mode & 07777, c.modeAfter);
    }

    // With no file there, nothing can match, so it is written.
    const QString fresh = home() + u"/when changed/new"_s;
    EXPECT_TRUE(files::writeAtomicallyWhenChanged(fresh, "new\n", files::Access::OwnerOnly));
    EXPECT_EQ(testsupport::readFile(fresh), "new\n");
}

TEST(FileOps, AtomicWriteReplacesWholeOrFails) {
    const QString path = home() + u"/notes.txt"_s;
    files::writeAtomically(path, "first");
    // Mode 0640 has to outlast the next write. An atomic write puts a new file in place of the old
    // one, so the mode is kept only if it is carried over.
    files::setMode(path, 0640);
    files::writeAtomically(path, u"zweite Fassung ✓"_s.toUtf8());
    EXPECT_EQ(QString::fromUtf8(testsupport::readFile(path)), u"zweite Fassung ✓"_s);
    EXPECT_EQ(files::mode(path), 0640u);
    // Hidden entries are listed too, so a temporary file left behind would show up even with a
    // leading dot.
    EXPECT_EQ(QDir(home()).entryList(QDir::Files | QDir::Hidden), QStringList{u"notes.txt"_s});

    // Under a file, no folder can exist.
    EXPECT_THROW(files::writeAtomically(path + u"/inside.txt"_s, "x"), FileError);
    // readAll() gives no value for a path it cannot read, where the write above throws.
    EXPECT_EQ(files::readAll(path + u"/inside.txt"_s, 100), std::nullopt);

    // A disk that fills up during the write: the write fails, and the old content stays whole.
    {
        // Eight bytes are fewer than the new text needs, so the write breaks off partway. The
        // inner scope lifts the limit before the file is checked.
        const testsupport::FileSizeLimit fullDisk(8);
        EXPECT_THROW(files::writeAtomically(path, "a third version, longer than the disk allows"), FileError);
    }
    EXPECT_EQ(QString::fromUtf8(testsupport::readFile(path)), u"zweite Fassung ✓"_s);

    // Owner-only holds for a new file and for one that was readable by others before.
    const QString secret = home() + u"/secret.txt"_s;
    files::writeAtomically(secret, "token", files::Access::OwnerOnly);
    EXPECT_EQ(files::mode(secret), 0600u);
    // Opens the file to others, so that the next write has something to tighten. OwnerOnly sets
    // 0600 whatever the mode was, unlike OwnerOnlyWhenNew.
    files::setMode(secret, 0644);
    files::writeAtomically(secret, "token 2", files::Access::OwnerOnly);
    EXPECT_EQ(files::mode(secret), 0600u);
    EXPECT_EQ(testsupport::readFile(secret), "token 2");
}

// The private mode applies to a file the call creates. A file that is there already keeps its
// 0644, even though its content is replaced, because someone else may have chosen to share it.
TEST(FileOps, OwnerOnlyWhenNewLeavesTheModeOfAnExistingFile) {
    const QString created = home() + u"/token.json"_s;
    files::writeAtomically(created, "{}", files::Access::OwnerOnlyWhenNew);
    EXPECT_EQ(files::mode(created), 0600u);

    const QString existing = home() + u"/shared.json"_s;
    files::writeAtomically(existing, "{}");
    files::setMode(existing, 0644);
    files::writeAtomically(existing, "[]", files::Access::OwnerOnlyWhenNew);
    EXPECT_EQ(files::mode(existing), 0644u);
    EXPECT_EQ(testsupport::readFile(existing), "[]");
}

// A write in place, for a file whose folder refuses the temporary file of an atomic write, cut off at each moment
// it can fail: the file holds what it held before, whole.
TEST(FileOps, AWriteInPlaceThatFailsLeavesTheFileAsItWas) {
    const QByteArray before = "the version the user has now\n";
    // This comes to 219 bytes and the old text to 29, so the limit of 100 used below stops the new
    // text partway yet leaves room for the old one to be put back.
    const QByteArray longer = QByteArray("a longer version, ") + QByteArray(200, 'x') + '\n';
    // The first entry fails before any byte is written. The second answers EOPNOTSUPP, which means
    // that the file system has no reservation to offer, so that answer alone must not fail the
    // write, and the limit does so later. The third leaves the reservation to the system.
    const struct {
        const char* moment;
        QByteArray data;
        // The size no file may pass, as on a full disk; 0 for none.
        rlim_t sizeLimit;
        // What the reservation answers; 0 for the system's own.
        int reserveError;
    } moments[]{
        {"the reservation finds the disk full", longer, 0, ENOSPC},
        {"the write finds the disk full after a file system took no reservation", longer, 100, EOPNOTSUPP},
        {"the write passes the size limit after the reservation", longer, 100, 0},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.moment);
        const QString target = home() + u"/dotfiles/CLAUDE.md"_s;
        const QString link = home() + u"/code/CLAUDE.md"_s;
        testsupport::writeFile(target, before);
        // The link from the first round is still there in the later ones, because a write in place
        // goes through it. The target is written anew each time.
        if (!QFileInfo(link).isSymLink())
            testsupport::makeLink(target, link);
        // The hook takes the place of the reservation call and reports through errno and -1. The
        // error is captured by value, so the hook does not depend on the loop variable.
        if (m.reserveError != 0)
            files::detail::setReserve([error = m.reserveError](int, qint64) {
                errno = error;
                return -1;
            });
        {
            // An optional, so that a limit exists just for the moments that name one. Leaving the
            // block lifts it before the file is read back.
            std::optional<testsupport::FileSizeLimit> fullDisk;
            if (m.sizeLimit != 0)
                fullDisk.emplace(m.sizeLimit);
            EXPECT_THROW(files::writeInPlace(link, m.data), FileError);
        }
        // Taken out before the checks, and so that the next round starts with the system's own
        // reservation unless it sets another.
        files::detail::setReserve({});
        // Read through the target's own path, so that a link replaced by a regular file could not
        // hide a damaged target; the next check then looks at the link.
        EXPECT_EQ(testsupport::readFile(target), before);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }

    // A file the failed write created is not left behind, half written.
    {
        // The text is 27 bytes and the limit 8, so the file is created before the write fails.
        // With no earlier content to go back to, undoing the write means removing the file.
        const testsupport::FileSizeLimit fullDisk(8);
        EXPECT_THROW(files::writeInPlace(home() + u"/in place.txt"_s, "longer than the disk allows"), FileError);
    }
    EXPECT_FALSE(files::exists(home() + u"/in place.txt"_s));
}

TEST(FileOps, AWriteInPlaceReplacesTheContentWholeThroughALink) {
    const QString target = home() + u"/dotfiles/settings.json"_s;
    const QString link = home() + u"/code/settings.json"_s;
    testsupport::writeFile(target, "{ \"a long first version\": true }");
    files::setMode(target, 0640);
    testsupport::makeLink(target, link);
    // Two bytes over a longer text: without cutting the file to its new length, the tail of the
    // old version would remain. The next write grows it again.
    files::writeInPlace(link, "{}");
    EXPECT_EQ(testsupport::readFile(target), "{}");
    files::writeInPlace(link, "{ \"longer than before\": [1, 2, 3] }");
    EXPECT_EQ(testsupport::readFile(target), "{ \"longer than before\": [1, 2, 3] }");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The same file was written and not replaced by another, so its mode stays without being set
    // again.
    EXPECT_EQ(files::mode(target), 0640u);
    // A path that does not exist yet is created.
    files::writeInPlace(home() + u"/new.png"_s, "png");
    EXPECT_EQ(testsupport::readFile(home() + u"/new.png"_s), "png");

    // Only a regular file is written: a pipe would wait for a reader.
    const QString fifo = home() + u"/pipe"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_THROW(files::writeInPlace(fifo, "x"), FileError);
}

TEST(FileOps, ReadTextNeedsValidUTF8AndKeepsAByteOrderMark) {
    const QString path = home() + u"/text.md"_s;
    // A missing file gives no value, which differs from the empty text that an empty file gives
    // further down.
    EXPECT_EQ(files::readText(path, 100), std::nullopt);

    // The bytes EF BB BF are the byte order mark. It stays in the text as U+FEFF, and the line
    // endings stay mixed, so encoding the text again gives the file's exact bytes and an edit
    // elsewhere in it does not alter them.
    testsupport::writeFile(path, "\xef\xbb\xbf---\r\nname: caf\xc3\xa9\n");
    const std::optional<QString> text = files::readText(path, 100);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, u"\uFEFF---\r\nname: café\n"_s);
    EXPECT_EQ(text->toUtf8(), testsupport::readFile(path));

    // E9 is é in Latin-1. In UTF-8 it announces two more bytes, and the file ends there, so the
    // whole text is refused instead of being read with a replacement character.
    testsupport::writeFile(path, "caf\xe9");
    EXPECT_EQ(files::readText(path, 100), std::nullopt);
    testsupport::writeFile(path, "");
    EXPECT_EQ(files::readText(path, 100), u""_s);
    EXPECT_EQ(files::readText(home(), 100), std::nullopt);
}

// Another program's file is read only up to the limit of its kind, and a read that fails says why.
TEST(FileOps, ReadsRefuseWhatTheyCannotTakeAndSayWhy) {
    const QString small = home() + u"/small file"_s;
    testsupport::writeFile(small, "0123456789");
    // The limit is inclusive: ten bytes pass with a limit of 10, and the same file is refused with
    // 9 in the table below.
    EXPECT_EQ(files::readFile(small, 10), "0123456789");

    // Opening a pipe for reading normally waits for a writer, and none comes here, so a reader
    // that does not look at the file type could hang the test.
    const QString fifo = home() + u"/pipe"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString notText = home() + u"/latin1.md"_s;
    testsupport::writeFile(notText, "caf\xe9");
    // Gigabytes on a disk that holds none of them: what a reader would allocate for it, it must not.
    const QString huge = home() + u"/Info.plist"_s;
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Growing the file without writing leaves a hole of 3 GiB. The shift is done in 64 bits
        // because the number does not fit a 32-bit int.
        ASSERT_TRUE(file.resize(qint64(3) << 30));
    }
    // The kind is for code to act on and the reason is for people to read. The limit in the reason
    // is worded to suit its size, as 9 bytes in one case and 16 MB in another.
    const struct {
        const char* what;
        QString path;
        qint64 limit;
        files::ReadError::Kind kind;
        QString reason;
    } cases[]{
        {"missing", home() + u"/missing"_s, 100, files::ReadError::Kind::system, u"No such file or directory"_s},
        {"a folder", home(), 100, files::ReadError::Kind::notRegular, u"not a regular file"_s},
        {"a pipe", fifo, 100, files::ReadError::Kind::notRegular, u"not a regular file"_s},
        {"one byte over", small, 9, files::ReadError::Kind::tooLarge,
         u"larger than 9 bytes, far more than any real file of its kind holds"_s},
        {"gigabytes", huge, files::readLimit::propertyList, files::ReadError::Kind::tooLarge,
         u"larger than 16 MB, far more than any real file of its kind holds"_s},
        {"not UTF-8", notText, 100, files::ReadError::Kind::notText, u"not UTF-8 text"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            files::readTextFile(c.path, c.limit);
            ADD_FAILURE() << "read";
        } catch (const files::ReadError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.reason(), c.reason);
            // The message is the path, a colon and the reason, so the reason can also be shown
            // alone where the path is already known.
            EXPECT_EQ(error.message(), c.path + u": "_s + c.reason);
        }
        // readAll() does not decode, so the file that is not UTF-8 is the one case it can read.
        // The others give no value, where readTextFile() throws.
        EXPECT_EQ(files::readAll(c.path, c.limit).has_value(), c.kind == files::ReadError::Kind::notText);
    }

    // The system's files that report no size are read whole all the same.
    const std::optional<QByteArray> status = files::readAll(u"/proc/self/status"_s, files::readLimit::record);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->contains("Pid:"));
}

TEST(FileOps, AFileThatMayNotBeReadSaysSo) {
    const QString secret = home() + u"/secret.md"_s;
    testsupport::writeFile(secret, "words");
    files::setMode(secret, 0000);
    // Root may read a file of mode 0000, so the read is done without privileges. What happened is
    // handed back as bytes and compared outside; a read that went through would come back as
    // "read".
    const QByteArray reason = testsupport::unprivilegedValue([&] {
        try {
            files::readTextFile(secret, 100);
            return QByteArray("read");
        } catch (const files::ReadError& error) {
            // The suffix makes the comparison below fail when the reason is right but the kind is
            // not.
            return error.reason().toUtf8() + (error.kind() == files::ReadError::Kind::system ? "" : " (wrong kind)");
        }
    });
    EXPECT_EQ(reason, "Permission denied");
    files::setMode(secret, 0600);
}

TEST(FileOps, ExecutableFilesAreRegularFilesWithAnExecuteBit) {
    const QString tool = home() + u"/tools/run me"_s;
    testsupport::writeFile(tool, "#!/bin/sh\n");
    files::setMode(tool, 0755);
    EXPECT_TRUE(files::isExecutableFile(tool));
    testsupport::makeLink(tool, home() + u"/tools/link"_s);
    // The link is followed, so the target's type and mode decide.
    EXPECT_TRUE(files::isExecutableFile(home() + u"/tools/link"_s));
    files::setMode(tool, 0644);
    EXPECT_FALSE(files::isExecutableFile(tool));
    // A folder usually has execute bits as well, but there they mean that it may be entered, so
    // the type has to be checked besides the mode.
    EXPECT_FALSE(files::isExecutableFile(home() + u"/tools"_s));
    EXPECT_FALSE(files::isExecutableFile(home() + u"/tools/missing"_s));
}

TEST(FileOps, JoinPathAndTildeExpansion) {
    EXPECT_EQ(files::joinPath(u"/a"_s, u"b"_s), u"/a/b"_s);
    // A slash already at the end is not doubled.
    EXPECT_EQ(files::joinPath(u"/a/"_s, u"b"_s), u"/a/b"_s);
    // Joining leaves the tilde as written; expanding it is a separate step.
    EXPECT_EQ(files::joinPath(u"~/code"_s, u".claude.json"_s), u"~/code/.claude.json"_s);
    EXPECT_EQ(files::expandTilde(u"~/x y"_s), home() + u"/x y"_s);
    EXPECT_EQ(files::expandTilde(u"~"_s), home());
    // A tilde counts only at the start of a path. Further in it is an ordinary name.
    EXPECT_EQ(files::expandTilde(u"/a/~/b"_s), u"/a/~/b"_s);
    // With no such user there is no home to put in, so the text comes back unchanged.
    EXPECT_EQ(files::expandTilde(u"~no-such-user-here/x"_s), u"~no-such-user-here/x"_s);
}

struct PathCase {
    QString input;
    QString expected;
};

TEST(FileOps, NormalizePathExpandsResolvesAndStandardises) {
    // Several cases expect this path back as it is, so the test home must itself be free of links
    // and stray slashes.
    const QString h = home();
    testsupport::makeFolder(h + u"/real/inner"_s);
    testsupport::makeLink(h + u"/real/inner"_s, h + u"/link"_s);
    testsupport::makeLink(u"real"_s, h + u"/relative"_s);
    // The relative cases start from here: "inner" becomes real/inner, and "../link" goes up to the
    // home and then through the link to real/inner. The current folder belongs to the whole
    // process, so later code sees it too.
    ASSERT_TRUE(QDir::setCurrent(h + u"/real"_s));
    const passwd* root = ::getpwuid(0);
    ASSERT_NE(root, nullptr);
    // The home of root is looked up because it differs between systems, and its links are resolved
    // because normalizePath() resolves them in its result.
    const QString rootHome = QFileInfo(QFile::decodeName(root->pw_dir)).canonicalFilePath();

    // Links are resolved from left to right, before a following ".." is applied: link leads to
    // real/inner, so link/.. is real and not the home. Below a missing part there is nothing to
    // resolve, so missing/a/../b simply becomes missing/b. A tilde with an unknown user is taken
    // as a plain name in the current folder. Trailing and doubled slashes go, and the parent of
    // the root is the root.
    const QList<PathCase> cases{
        {u"~"_s, h},
        {u"~/"_s, h},
        {u"~/real/"_s, h + u"/real"_s},
        {u"~/./real//inner/."_s, h + u"/real/inner"_s},
        {u"~root/x"_s, rootHome + u"/x"_s},
        {u"~no-such-user-here/x"_s, h + u"/real/~no-such-user-here/x"_s},
        {u"inner"_s, h + u"/real/inner"_s},
        {u"../link"_s, h + u"/real/inner"_s},
        {h + u"/link"_s, h + u"/real/inner"_s},
        {h + u"/relative/inner/"_s, h + u"/real/inner"_s},
        // ".." after a link leads to the parent of its target.
        {h + u"/link/.."_s, h + u"/real"_s},
        // Missing parts are kept as written below the part that exists.
        {h + u"/link/missing/deeper/"_s, h + u"/real/inner/missing/deeper"_s},
        {h + u"/missing/../link"_s, h + u"/real/inner"_s},
        {h + u"/missing/a/../b"_s, h + u"/missing/b"_s},
        {u"/"_s, u"/"_s},
        {u"/.."_s, u"/"_s},
        {u"//nonexistent-root-entry//x/"_s, u"/nonexistent-root-entry/x"_s},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(files::normalizePath(c.input), c.expected) << c.input.toStdString();
}

TEST(FileOps, LiesInsideMeansStrictlyBelowTheFolderEvenTheRoot) {
    const QString h = home();
    testsupport::makeFolder(h + u"/real/inner"_s);
    testsupport::makeLink(h + u"/real"_s, h + u"/link"_s);
    // The folder itself does not count as inside, and "realm" must not pass for something below
    // "real" just because the text begins alike. Links are resolved on both sides, so link/inner
    // lies in real and real/inner lies in link. The root needs care: it already ends in a slash,
    // and adding another before comparing would match no path.
    const struct {
        QString path;
        QString folder;
        bool inside;
    } cases[] = {
        {h + u"/real/inner"_s, h + u"/real"_s, true},
        {h + u"/real"_s, h + u"/real"_s, false},
        {h + u"/realm"_s, h + u"/real"_s, false},
        {h + u"/link/inner"_s, h + u"/real"_s, true},
        {h + u"/real/inner"_s, h + u"/link/"_s, true},
        {h, u"/"_s, true},
        {u"/"_s, u"/"_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(files::liesInside(c.path, c.folder), c.inside)
            << c.path.toStdString() << " in " << c.folder.toStdString();
}

} // namespace
