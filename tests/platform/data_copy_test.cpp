/*
 * Tests how data folders are copied, measured and removed. The copy tests build a source tree,
 * call copyDataItem and compare contents, modes, times, link targets or disk blocks on both sides.
 * Failures are brought about by a file size limit, by a hook that is told of items as they are
 * made, or by a second thread that deletes entries during the copy. Work that depends on
 * permission bits goes through helpers that run it without root's rights, as root passes such
 * checks. Two tests need root to set up their scene and are skipped without it.
 */
#include "platform/data_copy.h"
#include "platform/error.h"
#include "platform/file_ops.h"

#include "disk_layouts.h"
#include "file_size_limit.h"
#include "special_files.h"
#include "test_home.h"
#include "unprivileged_run.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;

namespace {

namespace fs = std::filesystem;

// Uses lstat, so a link is described itself and not what it points to. If the call fails, the test
// is marked as failed and a zeroed struct comes back, so later comparisons still have something to
// read.
struct stat statOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

// Reads the text stored in the link without resolving it, so it works for dangling links too. It
// throws if the path is not a link.
QString linkTarget(const QString& path) {
    return QString::fromStdString(fs::read_symlink(QFile::encodeName(path).toStdString()).string());
}

// Sets access and modification time alike, to a whole second. A link would get the time itself,
// not its target.
void setModificationTime(const QString& path, time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// What an app's data folder holds while the app runs: files of every size, hidden ones, a link to a file, a link
// back up the tree, and the lock entries of a running browser engine (dangling links and a socket), a pipe.
QString makeDataFolder(const QString& root) {
    testsupport::writeFile(root + u"/Local State"_s, "{}");
    files::setMode(root + u"/Local State"_s, 0600);
    setModificationTime(root + u"/Local State"_s, 1000000000);
    testsupport::writeFile(root + u"/Default/Preferences"_s, "prefs");
    testsupport::writeFile(root + u"/.hidden"_s, "hidden");
    // The size is 3 MiB plus 17 bytes, 3145745 in all, so the file does not end on a block
    // boundary and a copy in blocks has to handle a short last piece.
    testsupport::writeFile(root + u"/Default/blob"_s, QByteArray(3 * 1024 * 1024 + 17, 'x'));
    testsupport::makeFolder(root + u"/Default/empty"_s);
    testsupport::makeFolder(root + u"/Crashpad"_s);
    files::setMode(root + u"/Crashpad"_s, 0750);
    // The time is set last, and nothing is put into this folder afterwards, because a new entry
    // would move its modification time to now.
    setModificationTime(root + u"/Crashpad"_s, 1100000000);
    testsupport::makeLink(u"Default/Preferences"_s, root + u"/current"_s);
    // This link leads back to the root of the tree. A copy that followed links would go round in
    // circles here.
    testsupport::makeLink(u".."_s, root + u"/Default/up"_s);
    testsupport::makeLink(u"host-4242"_s, root + u"/SingletonLock"_s);
    testsupport::makeLink(u"/nonexistent/SingletonCookie"_s, root + u"/SingletonCookie"_s);
    testsupport::makeSocket(root + u"/SingletonSocket"_s);
    testsupport::makeFifo(root + u"/Default/pipe"_s);
    return root;
}

TEST(DataCopy, CopiesADataFolderWithLinksAsLinksAndWithoutSocketsOrPipes) {
    const QString source = makeDataFolder(home() + u"/Claude data"_s);
    const QString destination = home() + u"/copy/desktop"_s;
    // The test makes just the parent; the destination itself must not exist yet, as a copy onto an
    // existing item is refused.
    testsupport::makeFolder(home() + u"/copy"_s);

    files::copyDataItem(source, destination);

    EXPECT_EQ(testsupport::readFile(destination + u"/Local State"_s), "{}");
    EXPECT_EQ(testsupport::readFile(destination + u"/Default/Preferences"_s), "prefs");
    EXPECT_EQ(testsupport::readFile(destination + u"/.hidden"_s), "hidden");
    EXPECT_EQ(testsupport::readFile(destination + u"/Default/blob"_s), QByteArray(3 * 1024 * 1024 + 17, 'x'));
    EXPECT_TRUE(files::isFolder(destination + u"/Default/empty"_s));

    EXPECT_EQ(files::mode(destination + u"/Local State"_s), 0600u);
    EXPECT_EQ(statOf(destination + u"/Local State"_s).st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(files::mode(destination + u"/Crashpad"_s), 0750u);
    EXPECT_EQ(statOf(destination + u"/Crashpad"_s).st_mtim.tv_sec, 1100000000);

    // The stored targets are compared as text. Relative ones must stay relative, and the two
    // dangling ones must survive although nothing is there to read.
    for (const auto& [link, target] :
         {std::pair{u"/current"_s, u"Default/Preferences"_s}, std::pair{u"/Default/up"_s, u".."_s},
          std::pair{u"/SingletonLock"_s, u"host-4242"_s},
          std::pair{u"/SingletonCookie"_s, u"/nonexistent/SingletonCookie"_s}}) {
        EXPECT_TRUE(S_ISLNK(statOf(destination + link).st_mode)) << link.toStdString();
        EXPECT_EQ(linkTarget(destination + link), target);
    }
    // The check does not follow links, so an entry of any kind under these names would fail the
    // test, even a dangling link.
    EXPECT_FALSE(files::exists(destination + u"/SingletonSocket"_s, files::Links::DoNotFollow));
    EXPECT_FALSE(files::exists(destination + u"/Default/pipe"_s, files::Links::DoNotFollow));
}

TEST(DataCopy, FollowsALinkGivenAsTheSourceUnlessToldNotTo) {
    testsupport::writeFile(home() + u"/dotfiles/claude/CLAUDE.md"_s, "notes");
    testsupport::makeLink(home() + u"/dotfiles/claude"_s, home() + u"/.claude"_s);

    files::copyDataItem(home() + u"/.claude"_s, home() + u"/followed"_s);
    EXPECT_TRUE(S_ISDIR(statOf(home() + u"/followed"_s).st_mode));
    EXPECT_EQ(testsupport::readFile(home() + u"/followed/CLAUDE.md"_s), "notes");

    // With DoNotFollow the link itself is the item to copy, so the result is a link with the same
    // absolute target and none of the folder's files are read.
    files::copyDataItem(home() + u"/.claude"_s, home() + u"/as-link"_s, files::Links::DoNotFollow);
    EXPECT_TRUE(S_ISLNK(statOf(home() + u"/as-link"_s).st_mode));
    EXPECT_EQ(linkTarget(home() + u"/as-link"_s), home() + u"/dotfiles/claude"_s);
}

TEST(DataCopy, RefusesWithoutTouchingAnything) {
    const QString source = testsupport::makeFolder(home() + u"/source"_s);
    testsupport::writeFile(source + u"/a"_s, "new");
    testsupport::writeFile(home() + u"/taken/a"_s, "old");
    testsupport::makeLink(u"nowhere"_s, home() + u"/dangling"_s);

    struct Case {
        const char* what;
        QString source;
        QString destination;
    };
    // A dangling link counts as taken, although an existence check that follows links would call
    // the name free. A destination inside its source is refused because the copy would otherwise
    // meet its own output.
    const Case cases[] = {
        {"existing folder", source, home() + u"/taken"_s},
        {"existing file", source + u"/a"_s, home() + u"/taken/a"_s},
        {"dangling link at the destination", source, home() + u"/dangling"_s},
        {"destination inside the source", source, source + u"/inner"_s},
        {"the source itself", source, source},
        {"missing source", home() + u"/missing"_s, home() + u"/fresh"_s},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(files::copyDataItem(c.source, c.destination), FileError) << c.what;
    }
    // After the refusals, these checks show that old content is kept, the dangling link is
    // unchanged, and no new folder was started.
    EXPECT_EQ(testsupport::readFile(home() + u"/taken/a"_s), "old");
    EXPECT_EQ(linkTarget(home() + u"/dangling"_s), u"nowhere"_s);
    EXPECT_FALSE(files::exists(source + u"/inner"_s, files::Links::DoNotFollow));
    EXPECT_FALSE(files::exists(home() + u"/fresh"_s, files::Links::DoNotFollow));
    EXPECT_EQ(testsupport::readFile(source + u"/a"_s), "new");
}

TEST(DataCopy, AFailedCopyLeavesNothingAtTheDestination) {
    const QString source = home() + u"/source"_s;
    testsupport::writeFile(source + u"/a/small"_s, "small");
    testsupport::writeFile(source + u"/b/large"_s, QByteArray(256 * 1024, 'x'));
    const QString destination = home() + u"/destination"_s;
    {
        // The limit of 64 KiB stands in for a full disk: the 5 bytes of small fit, while the 256
        // KiB of large do not. It ends with this block, so the second copy below can succeed.
        const testsupport::FileSizeLimit fullDisk(64 * 1024);
        EXPECT_THROW(files::copyDataItem(source, destination), FileError);
    }
    EXPECT_FALSE(files::exists(destination, files::Links::DoNotFollow));
    // The same destination works at once, which it could not if the failed copy had left something
    // there.
    files::copyDataItem(source, destination);
    EXPECT_EQ(testsupport::readFile(destination + u"/b/large"_s), QByteArray(256 * 1024, 'x'));
}

// Another program writes into a copy while it is made (a profile's Claude Code into its Code folder): a failure takes
// back only what the copy made. What the other program wrote stays, and so does a file the copy made that it replaced
// by its own.
TEST(DataCopy, AFailedCopyTakesBackOnlyWhatItMade) {
    const QString source = home() + u"/source"_s;
    testsupport::writeFile(source + u"/settings.json"_s, "copied");
    testsupport::writeFile(source + u"/projects/a.jsonl"_s, "copied");
    testsupport::writeFile(source + u"/todos/b.json"_s, "copied");
    const QString destination = home() + u"/destination"_s;
    // The hook refers to a local variable of this test, so it must be cleared on every way out,
    // including a failed assertion. The guard is declared after the destination and therefore runs
    // before that variable is gone.
    const auto unhooked = qScopeGuard([] { files::detail::setItemMadeHook({}); });
    // The hook gets the path of an item just made. When the top folder appears, the other program
    // adds its own files; when settings.json appears, that program replaces it and the copy is
    // made to fail.
    files::detail::setItemMadeHook([&destination](const QString& made) {
        if (made == destination) {
            testsupport::writeFile(destination + u"/.claude.json"_s, "its own");
            testsupport::writeFile(destination + u"/sessions/1.json"_s, "its own");
        }
        if (made == destination + u"/settings.json"_s) {
            testsupport::writeFile(destination + u"/settings.json.tmp"_s, "its own");
            // The rename puts a different file under the same name. The copy can therefore not go
            // by names alone when it clears up; it has to tell that this is no longer the file it
            // made.
            ASSERT_EQ(std::rename(QFile::encodeName(destination + u"/settings.json.tmp"_s).constData(),
                                  QFile::encodeName(made).constData()),
                      0);
            // Throwing from the hook makes the copy fail at a known point, just after the
            // replacement.
            throw FileError(made, u"No space left on device"_s);
        }
    });

    EXPECT_THROW(files::copyDataItem(source, destination), FileError);
    QStringList left;
    // Hidden entries are included, or .claude.json would be missing from the list. Folders are
    // listed as well, so an empty folder left behind would show.
    QDirIterator it(destination, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        left.append(it.next().mid(destination.size() + 1));
    left.sort();
    EXPECT_EQ(left, (QStringList{u".claude.json"_s, u"sessions"_s, u"sessions/1.json"_s, u"settings.json"_s}));
    EXPECT_EQ(testsupport::readFile(destination + u"/settings.json"_s), "its own");
}

// The names of a folder's entries in the order the system lists them, which is the order a copy meets them.
QStringList listingOrder(const QString& folder) {
    // An empty list also means that the folder could not be opened, so the caller checks the size
    // before relying on the order.
    QStringList names;
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return names;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(listing);
    return names;
}

TEST(DataCopy, AWriteErrorNamesTheFileBeingWritten) {
    const QString source = home() + u"/Claude"_s;
    testsupport::writeFile(source + u"/large.bin"_s, QByteArray(256 * 1024, 'x'));
    const QString destination = home() + u"/Profiles/work/desktop"_s;
    testsupport::makeFolder(home() + u"/Profiles/work"_s);

    const testsupport::FileSizeLimit fullDisk(64 * 1024);
    // A plain try block is used because the message has to be looked at, not just the type of the
    // error.
    try {
        files::copyDataItem(source, destination);
        ADD_FAILURE() << "the copy past the size limit succeeded";
    } catch (const FileError& error) {
        // The message must begin with the path in the copy, not the one in the source, since the
        // write is what failed.
        EXPECT_TRUE(error.message().startsWith(destination + u"/large.bin: "_s)) << error.message().toStdString();
    }
}

// A normal user cannot remove what lies in a read-only folder. A folder copied early in a tree must therefore not be
// read-only yet when a later entry fails, or the half copy could not be cleared away.
TEST(DataCopy, AFailureAfterAReadOnlyFolderStillLeavesNothingBehind) {
    const QString source = home() + u"/source"_s;
    for (const QString& name : {u"e1"_s, u"e2"_s, u"e3"_s, u"e4"_s})
        testsupport::writeFile(source + u'/' + name + u"/small"_s, "small");
    const QStringList order = listingOrder(source);
    // Without four names the first and last entries used below would not be the ones intended, so
    // the test stops here.
    ASSERT_EQ(order.size(), 4);
    // The first folder the copy meets is read-only with a read-only folder inside; the last fails.
    testsupport::writeFile(source + u'/' + order.first() + u"/inner/small"_s, "small");
    // The modes are set once the files exist, because a normal user could not create anything in a
    // folder with mode 0555.
    files::setMode(source + u'/' + order.first() + u"/inner"_s, 0555);
    files::setMode(source + u'/' + order.first(), 0555);
    testsupport::writeFile(source + u'/' + order.last() + u"/large"_s, QByteArray(256 * 1024, 'x'));
    // The order was read before the tree was filled further. The test makes sense only if the
    // read-only folder still comes first and the failing one last.
    ASSERT_EQ(listingOrder(source), order);
    const QString destination = home() + u"/destination"_s;

    // Root may delete from a read-only folder, so the clearing up is only put to the test when it
    // runs without root's rights.
    testsupport::runUnprivileged([&source, &destination] {
        const testsupport::FileSizeLimit fullDisk(64 * 1024);
        EXPECT_THROW(files::copyDataItem(source, destination), FileError);
        EXPECT_FALSE(files::exists(destination, files::Links::DoNotFollow));
    });
    EXPECT_FALSE(files::exists(destination, files::Links::DoNotFollow));

    // A whole copy has its source's folder modes.
    files::removeItem(source + u'/' + order.last() + u"/large"_s);
    testsupport::runUnprivileged([&source, &destination] { files::copyDataItem(source, destination); });
    const QString readOnly = destination + u'/' + order.first();
    // A copy made by a normal user can end with mode 0555 only if the mode is applied after the
    // folder's content has been written.
    EXPECT_EQ(files::mode(readOnly), 0555u);
    EXPECT_EQ(files::mode(readOnly + u"/inner"_s), 0555u);
    EXPECT_EQ(testsupport::readFile(readOnly + u"/inner/small"_s), "small");

    // And the app can still remove it, as a failed replacement must.
    testsupport::runUnprivileged([&destination] {
        // Removal has to make both read-only folders writable first, since a normal user cannot
        // delete entries from them as they are.
        EXPECT_TRUE(files::tryRemoveDataCopy(destination));
        EXPECT_FALSE(files::exists(destination, files::Links::DoNotFollow));
    });
}

// A tree holding another user's item, removed by a normal user: what the user could not remove stops the removal
// before anything goes or changes (a read-only folder of the user's own is made writable only once all of it can
// go), and the error names it; what the user can remove all goes.
TEST(DataCopy, RemovingATreeRefusesBeforeAnythingChangesWhenPartOfItCannotGo) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving an item to another user needs root";
    // 65534 is the usual number of the user nobody on Linux. What matters here is that it is a
    // different user from the one doing the removal.
    const uid_t nobody = 65534;
    const QString root = home() + u"/Claude-Old"_s;
    const QString theirs = root + u"/IndexedDB/theirs"_s;
    const QString refusal = u": This folder belongs to another user, so what it holds cannot be removed. Nothing was "
                            u"deleted."_s;
    // Deleting an entry depends on write access to the folder that holds it, not on who owns the
    // entry. An empty folder of another user can thus go, and so can a file in a folder with mode
    // 0777. With mode 0755 the file inside cannot be deleted, and with 0700 the content cannot
    // even be listed. A case without an error expects the removal to succeed.
    const struct {
        const char* what;
        QByteArray content;
        mode_t mode;
        std::optional<QString> error;
    } cases[] = {
        {"a folder of theirs holding a file, closed to us", "data", 0755, theirs + refusal},
        {"a folder of theirs we may not even list", "data", 0700, theirs + refusal},
        {"an empty folder of theirs", {}, 0755, std::nullopt},
        {"a folder of theirs open to everyone", "data", 0777, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeFile(root + u"/Local State"_s, "{}");
        testsupport::writeFile(root + u"/Claude Extensions/ext-1/manifest.json"_s, "{}");
        files::setMode(root + u"/Claude Extensions/ext-1"_s, 0555);
        testsupport::makeFolder(theirs);
        if (!c.content.isEmpty())
            testsupport::writeFile(theirs + u"/data"_s, c.content);
        // The file is missing in the case of the empty folder, so an absent path is skipped and
        // only a failed change of owner stops the test.
        for (const QString& item : {theirs, theirs + u"/data"_s})
            ASSERT_TRUE(!files::exists(item) || ::chown(QFile::encodeName(item).constData(), nobody, nobody) == 0);
        files::setMode(theirs, c.mode);

        // The helper hands back bytes, so the outcome is put into one value: the word removed, or
        // the text of the error.
        const QByteArray error = testsupport::unprivilegedValue([&root] {
            try {
                files::removeWholeItem(root);
            } catch (const Error& failure) {
                return failure.message().toUtf8();
            }
            return QByteArray("removed");
        });

        if (!c.error) {
            EXPECT_EQ(error, "removed");
            EXPECT_FALSE(files::exists(root, files::Links::DoNotFollow));
            continue;
        }
        EXPECT_EQ(QString::fromUtf8(error), *c.error);
        EXPECT_TRUE(files::exists(root + u"/Local State"_s));
        EXPECT_TRUE(files::exists(root + u"/Claude Extensions/ext-1/manifest.json"_s));
        // A removal that made folders writable as it went would have changed this mode before it
        // met the other user's folder. The unchanged 0555 shows that the whole tree was checked
        // first.
        EXPECT_EQ(files::mode(root + u"/Claude Extensions/ext-1"_s), 0555u);
        EXPECT_EQ(testsupport::readFile(theirs + u"/data"_s), c.content);
        // The next case builds its tree under the same path, so what the refusal left has to go.
        // This call runs with root's rights and is not held up by the owner.
        files::removeWholeItem(root);
    }
}

TEST(DataCopy, AllocatedSizeCountsWhatIsBelowAPathAsTheDiskDoes) {
    testsupport::writeFile(home() + u"/plain"_s, QByteArray(10000, 'x'));
    testsupport::makeFolder(home() + u"/hollow/a/b"_s);
    testsupport::makeFolder(home() + u"/hollow/c"_s);
    testsupport::writeFile(home() + u"/full/one"_s, QByteArray(10000, 'x'));
    testsupport::writeFile(home() + u"/full/deeper/.two"_s, QByteArray(5000, 'y'));
    testsupport::makeLink(home() + u"/full"_s, home() + u"/full-link"_s);
    testsupport::makeLink(home() + u"/full"_s, home() + u"/linking/to-full"_s);
    // st_blocks counts units of 512 bytes, whatever block size the file system uses.
    const qint64 full =
        qint64(statOf(home() + u"/full/one"_s).st_blocks + statOf(home() + u"/full/deeper/.two"_s).st_blocks) * 512;
    // The two files hold 10000 and 5000 bytes. A file system that reports fewer blocks than that
    // would make the comparisons below meaningless.
    ASSERT_GE(full, 15000);

    EXPECT_EQ(files::allocatedSizeBelow(home() + u"/missing"_s), 0);
    // Only what lies below the path counts, so a plain file gives 0, and so does a tree that holds
    // nothing but folders.
    EXPECT_EQ(files::allocatedSizeBelow(home() + u"/plain"_s), 0);
    EXPECT_EQ(files::allocatedSizeBelow(home() + u"/hollow"_s), 0);
    EXPECT_EQ(files::allocatedSizeBelow(home() + u"/full"_s), full);
    // A link given as the path is followed; links below it are not.
    EXPECT_EQ(files::allocatedSizeBelow(home() + u"/full-link"_s), full);
    // Following the link inside would give at least 15000. The bound of 4096 leaves room for what
    // the link itself may take.
    EXPECT_LT(files::allocatedSizeBelow(home() + u"/linking"_s), 4096);
}

// A disk image or database file: mostly holes, with data at the start, in the middle and none at the end.
TEST(DataCopy, HolesStayHolesAndTheCopyTakesNoMoreDiskThanItsSource) {
    const QString source = home() + u"/Claude"_s;
    const QString image = source + u"/vm/disk.img"_s;
    testsupport::writeFile(image);
    constexpr qint64 size = 64LL * 1024 * 1024;
    {
        // The file is closed at the end of this block, so buffered writes have reached the system
        // before its blocks are counted.
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(8192, 'a'));
        // Skipping to 32 MiB leaves a hole after the first 8 KiB, and the resize below adds
        // another at the end. Of the 64 MiB only 12 KiB are data.
        ASSERT_TRUE(file.seek(size / 2));
        file.write(QByteArray(4096, 'b'));
        ASSERT_TRUE(file.resize(size));
    }
    // This checks the premise: if the source itself were stored in full, the copy could not show
    // that holes are kept.
    ASSERT_LT(statOf(image).st_blocks * 512, 1024 * 1024) << "the file system keeps no holes";
    const QString destination = home() + u"/Profiles/work/desktop"_s;
    testsupport::makeFolder(home() + u"/Profiles/work"_s);

    files::copyDataItem(source, destination);
    const QString copy = destination + u"/vm/disk.img"_s;
    EXPECT_EQ(statOf(copy).st_size, size);
    EXPECT_LE(statOf(copy).st_blocks, statOf(image).st_blocks);
    // Progress measures both sides this way: the copy ends at what the source holds, not at its length.
    EXPECT_EQ(files::allocatedSizeBelow(destination), files::allocatedSizeBelow(source));
    // Holes read as zeros, so comparing the whole content also shows that both pieces of data lie
    // at the right offsets.
    EXPECT_EQ(testsupport::readFile(copy), testsupport::readFile(image));
}

// Apps set space aside for logs and databases before they write them. The copy keeps what its source holds, and the
// measure that progress compares gives both sides the same figure, whatever the layout of the files.
TEST(DataCopy, ACopyTakesWhatItsSourceTakesForFilesOfEveryLayout) {
    for (const testsupport::LayoutCase& c : testsupport::allDiskLayouts()) {
        const QString source = home() + u"/source "_s + QString::fromLatin1(c.what);
        const QString file = source + u"/data/file"_s;
        // A layout that the file system cannot make is noted and passed over, so the others are
        // still tried.
        if (!testsupport::writeWithLayout(file, c.layout)) {
            std::printf("the file system cannot make a %s file here\n", c.what);
            continue;
        }
        const QString destination = home() + u"/copy "_s + QString::fromLatin1(c.what);

        files::copyDataItem(source, destination);
        const QString copy = destination + u"/data/file"_s;
        EXPECT_EQ(statOf(copy).st_size, statOf(file).st_size) << c.what;
        EXPECT_EQ(testsupport::readFile(copy), testsupport::readFile(file)) << c.what;
        // Without this, the comparison below could hold with 0 on both sides and prove nothing.
        EXPECT_GT(files::allocatedSizeBelow(source), 0) << c.what;
        EXPECT_EQ(files::allocatedSizeBelow(destination), files::allocatedSizeBelow(source)) << c.what;
    }
}

// Between two kinds of file system the kernel may refuse to move the bytes itself; the copy then reads and writes
// them, file after file, with the same result.
TEST(DataCopy, ACopyFromAnotherKindOfFileSystemIsWhole) {
    QTemporaryDir memory(u"/dev/shm/quorvel-test-XXXXXX"_s);
    // The same device number means that both folders lie on one file system, so the copy would not
    // cross from one to another and the test is skipped.
    if (!memory.isValid() || statOf(memory.path()).st_dev == statOf(home()).st_dev)
        GTEST_SKIP() << "no file system in memory to copy from";
    const QString source = memory.path() + u"/Claude"_s;
    QByteArray large(3 * 1024 * 1024 + 17, '\0');
    // The pattern repeats after 251 bytes, which is no divisor of a block size: byte 36 gives 252
    // % 251 = 1. A block written at a wrong offset therefore shows up as different content.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 % 251);
    testsupport::writeFile(source + u"/large"_s, large);
    testsupport::writeFile(source + u"/nested/small"_s, "small");
    // Starting 5 bytes later gives this file other content and length than the first, so bytes
    // left over from one file would be noticed in the next.
    testsupport::writeFile(source + u"/nested/large again"_s, large.mid(5));
    ASSERT_TRUE(testsupport::writeWithLayout(source + u"/sparse"_s, testsupport::DiskLayout::sparse));
    const QString destination = home() + u"/copy"_s;

    files::copyDataItem(source, destination);
    for (const QString& name : {u"/large"_s, u"/nested/small"_s, u"/nested/large again"_s, u"/sparse"_s}) {
        EXPECT_EQ(testsupport::readFile(destination + name), testsupport::readFile(source + name))
            << name.toStdString();
        EXPECT_EQ(statOf(destination + name).st_size, statOf(source + name).st_size) << name.toStdString();
    }
    EXPECT_LE(statOf(destination + u"/sparse"_s).st_blocks, statOf(source + u"/sparse"_s).st_blocks);
}

// Another process at work in the folder being copied: the moment the copy opens the first file, everything else in
// the folder is deleted, as a running app clears its temporary files. The copy meets the listed names afterwards.
class DeleteOnFirstOpen final {
public:
    // Asks the kernel to hold back opens of files directly in the folder until this object
    // answers. Folder opens are not reported, as FAN_ONDIR is not set, so listing goes on freely.
    // If the setup fails, no thread starts and watching() stays false.
    DeleteOnFirstOpen(const QString& folder) : m_folder(folder) {
        m_fanotify = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
        if (m_fanotify < 0 || ::fanotify_mark(m_fanotify, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                                              QFile::encodeName(folder).constData()) != 0)
            return;
        m_watching = true;
        // The thread starts last, when the descriptor it reads from is ready and marked.
        m_thread = std::thread([this] { answer(); });
    }
    // The thread has to end before the descriptor is closed, because it polls and reads it. It
    // looks at the stop flag at least every 50 ms while idle.
    ~DeleteOnFirstOpen() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fanotify >= 0)
            ::close(m_fanotify);
    }

    bool watching() const { return m_watching; }
    // Empty until an open has been reported. The name is stored before that open is allowed to
    // continue.
    QString firstOpened() const { return m_firstOpened; }

private:
    // Runs on the thread and answers the held opens. On the first one it deletes everything else
    // in the folder before it answers, so the copy goes on with a list of names that are mostly
    // gone.
    void answer() {
        while (!m_stop) {
            pollfd ready{m_fanotify, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0)
                continue;
            // The kernel writes event records into this buffer, which are then read in place, so
            // it needs their alignment.
            alignas(fanotify_event_metadata) char buffer[4096];
            const ssize_t length = ::read(m_fanotify, buffer, sizeof buffer);
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            // One read can return several events. If the read fails, the length is negative, the
            // check is false at once and the loop is skipped.
            for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (m_firstOpened.isEmpty() && event->fd >= 0) {
                    // The event carries an open descriptor but no name, so the name comes from the
                    // link that /proc keeps for that descriptor.
                    m_firstOpened =
                        QFileInfo(QFile::symLinkTarget(u"/proc/self/fd/"_s + QString::number(event->fd))).fileName();
                    // The names are collected before anything is deleted. At that time gone-link
                    // still has its target; once dangling, it would not be listed with these
                    // filters.
                    const QStringList names =
                        QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
                    // This loop must not open a file in the watched folder: that open would wait
                    // for an answer which only this same thread can give.
                    for (const QString& name : names)
                        if (name != m_firstOpened)
                            files::removeItem(m_folder + u'/' + name);
                }
                // The opener stays blocked until this is written, so every event needs an answer,
                // not just the first.
                const fanotify_response response{event->fd, FAN_ALLOW};
                (void)!::write(m_fanotify, &response, sizeof response);
                // Each event brings its own descriptor, which would leak if left open. A negative
                // one means that the event has no file.
                if (event->fd >= 0)
                    ::close(event->fd);
            }
        }
    }

    QString m_folder;
    int m_fanotify = -1;
    bool m_watching = false;
    // Written by the destructor and read by the thread, hence atomic.
    std::atomic<bool> m_stop{false};
    QString m_firstOpened;
    std::thread m_thread;
};

TEST(DataCopy, EntriesRemovedWhileTheirFolderIsCopiedAreLeftOut) {
    // The other process is played by fanotify's permission events, which only root may watch; CI runs as root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "fanotify permission events need root";
    const QString source = home() + u"/.claude"_s;
    const QString temporary = source + u"/shell-snapshots"_s;
    // Each snapshot holds its own number as text, so a copied file can be checked by its name
    // alone later.
    for (int i = 0; i < 8; ++i)
        testsupport::writeFile(temporary + u"/snapshot-"_s + QString::number(i), QByteArray::number(i));
    testsupport::writeFile(temporary + u"/gone-folder/inside"_s, "x");
    testsupport::makeLink(u"snapshot-0"_s, temporary + u"/gone-link"_s);
    testsupport::writeFile(source + u"/settings.json"_s, "{}");
    const QString destination = home() + u"/Profiles/work/code"_s;
    testsupport::makeFolder(home() + u"/Profiles/work"_s);

    {
        // The watch begins after the files are written, since writing them opens them too and
        // would set off the deletion early.
        const DeleteOnFirstOpen otherProcess(temporary);
        ASSERT_TRUE(otherProcess.watching()) << "fanotify needs root";
        EXPECT_NO_THROW(files::copyDataItem(source, destination));
        ASSERT_FALSE(otherProcess.firstOpened().isEmpty());
        // This confirms that the deletion took place and spared only the opened file; otherwise
        // the copy would have had nothing missing to cope with.
        EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{otherProcess.firstOpened()});
    }
    EXPECT_EQ(testsupport::readFile(destination + u"/settings.json"_s), "{}");
    // What was copied before the removal is whole, and nothing that was gone is made up.
    const QStringList copied =
        QDir(destination + u"/shell-snapshots"_s).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // The folder started with 10 entries: eight snapshots, a folder and a link. Fewer in the copy
    // shows that some were left out without an error.
    EXPECT_LT(copied.size(), 10);
    for (const QString& name : copied) {
        if (name.startsWith(u"snapshot-"_s)) {
            // The prefix has 9 characters, so snapshot-3 leaves 3 and its content must be that
            // digit. An empty file made for a vanished entry would fail here.
            EXPECT_EQ(testsupport::readFile(destination + u"/shell-snapshots/"_s + name),
                      QByteArray::number(name.mid(9).toInt()));
        }
    }
}

} // namespace
