/*
 * Checks how the email address of a signed-in account is found in a Desktop folder and remembered.
 * The scan tests call scanDesktopFolder() directly: it takes the account id from config.json and
 * searches the bytes of the storage files for that id, the email_address marker and an address.
 * The fixture tests go through email(), which answers at once with what is known and leaves the
 * scan to a background pool. A found address arrives through the event loop with emailsChanged, so
 * these tests must run events before they can see it. A fake clock decides when a fruitless scan
 * may be repeated.
 */
#include "profiles/account/account_info.h"

#include "platform/background.h"
#include "platform/file_ops.h"

#include "fake_clock.h"
#include "hang_deadline.h"
#include "test_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;
using testsupport::writeFile;

namespace {

// Kept in lower case because the search is case-sensitive: the table below has a case where the
// upper-case form must not match.
const QByteArray id = "4f1c2b7e-9a1d-4c33-8e55-0d2a6b1f3c77";

// The filler is a control character, which cannot be taken for a part of an address next to it.
QByteArray pad(qsizetype size) {
    return QByteArray(size, '\x01');
}

// A Desktop folder signed in to the account id, with its storage files (relative path to content).
QString makeDesktopFolder(const QString& path, const QList<std::pair<QString, QByteArray>>& storage,
                          const QByteArray& config = R"({"lastKnownAccountUuid":")" + id + R"("})") {
    writeFile(path + u"/config.json"_s, config);
    for (const auto& [relative, content] : storage)
        writeFile(path + u'/' + relative, content);
    return path;
}

// What the background scans started so far handed back, delivered.
void finishScans() {
    // The order matters: once the pool is idle, the results are already queued, and processing
    // events then delivers them. The other way round, a result could arrive after the events were
    // handled.
    abandonablePool().waitForDone();
    QCoreApplication::processEvents();
}

TEST(AccountScan, TheAddressIsTheFirstFoundAfterTheAccountId) {
    struct Case {
        const char* what;
        QList<std::pair<QString, QByteArray>> storage;
        std::optional<QString> expected;
        QByteArray config = R"({"lastKnownAccountUuid":")" + id + R"("})";
    };
    const QByteArray record = id + "\x02\x12{\"email_address\":\"ann@example.com\"}";
    // A hit that yields no address, after which the search must go on. It is 56 bytes long (36 for
    // the id, 20 for the rest), so with 400 bytes of filler and a space the address in the "past
    // the 400 bytes" case starts 457 bytes after the id's start, out of reach.
    const QByteArray nameOnly = id + "\"email_address\":null";
    const Case cases[] = {
        {"the marker, then an address",
         {{u"IndexedDB/https_claude.ai_0.indexeddb.leveldb/000003.log"_s, pad(50) + record}},
         u"ann@example.com"_s},
        {"an address before the marker wins",
         {{u"Local Storage/leveldb/000005.ldb"_s, id + " first@early.org \"email_address\":\"second@late.org\""}},
         u"first@early.org"_s},
        {"a hit without an address, then another in the same file",
         {{u"IndexedDB/a.log"_s, nameOnly + pad(400) + id + "\"email_address\":\"bob@x.io\""}},
         u"bob@x.io"_s},
        {"a hit without an address, then another in a later folder",
         {{u"IndexedDB/a.log"_s, nameOnly}, {u"Session Storage/b.log"_s, record}},
         u"ann@example.com"_s},
        {"Local Storage before Session Storage",
         {{u"Session Storage/a.log"_s, id + "email_address sue@s.org"},
          {u"Local Storage/a.log"_s, id + "email_address lou@l.org"}},
         u"lou@l.org"_s},
        {"hidden files are read", {{u"IndexedDB/.hidden/a.log"_s, record}}, u"ann@example.com"_s},
        {"an address past the 400 bytes",
         {{u"IndexedDB/a.log"_s, nameOnly + pad(400) + " ann@example.com"}},
         std::nullopt},
        {"the marker without an address", {{u"IndexedDB/a.log"_s, nameOnly}}, std::nullopt},
        {"an address without the marker", {{u"IndexedDB/a.log"_s, id + " ann@example.com"}}, std::nullopt},
        {"the id in another letter case",
         {{u"IndexedDB/a.log"_s, id.toUpper() + " email_address ann@example.com"}},
         std::nullopt},
        {"other folders are not read", {{u"Cache/a.log"_s, record}}, std::nullopt},
        {"no config.json", {{u"IndexedDB/a.log"_s, record}}, std::nullopt, ""},
        {"config.json not JSON", {{u"IndexedDB/a.log"_s, record}}, std::nullopt, "{\"lastKnownAccountUuid\":"},
        {"no account id", {{u"IndexedDB/a.log"_s, record}}, std::nullopt, R"({"other":")" + id + R"("})"},
        {"an account id that is not a text",
         {{u"IndexedDB/a.log"_s, record}},
         std::nullopt,
         R"({"lastKnownAccountUuid":42})"},
        {"an empty account id", {{u"IndexedDB/a.log"_s, record}}, std::nullopt, R"({"lastKnownAccountUuid":""})"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a numbered folder of its own, so storage files of one case cannot answer
        // for the next.
        const QString folder = makeDesktopFolder(home() + u"/desktop "_s + QString::number(++n), c.storage, c.config);
        // makeDesktopFolder() has just written an empty config.json; removing it tests a missing
        // file, not an empty one.
        if (c.config.isEmpty())
            QFile::remove(folder + u"/config.json"_s);
        EXPECT_EQ(AccountInfo::scanDesktopFolder(folder), c.expected) << c.what;
    }
}

TEST(AccountScan, LinksEmptyFilesAndOversizedFilesAreNotRead) {
    const QString folder = makeDesktopFolder(home() + u"/desktop"_s, {{u"IndexedDB/empty.log"_s, {}}});
    testsupport::writeFile(home() + u"/outside.log"_s, id + " email_address ann@example.com");
    // The target would be a full hit if it were read, so finding nothing shows that the link is
    // not followed.
    testsupport::makeLink(home() + u"/outside.log"_s, folder + u"/IndexedDB/link.log"_s);
    EXPECT_EQ(AccountInfo::scanDesktopFolder(folder), std::nullopt);

    // The hit sits in the last bytes of a large, mostly sparse file.
    const QByteArray tail = id + " email_address ann@example.com";
    const QString large = folder + u"/Local Storage/large.ldb"_s;
    testsupport::writeFile(large);
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Growing the file and writing only the tail gives exactly 20,000,000 bytes without writing
    // them all. That size is already too large to be read.
    ASSERT_TRUE(file.resize(20'000'000 - tail.size()));
    ASSERT_TRUE(file.seek(file.size()));
    ASSERT_EQ(file.write(tail), tail.size());
    file.close();
    ASSERT_EQ(QFileInfo(large).size(), 20'000'000);
    EXPECT_EQ(AccountInfo::scanDesktopFolder(folder), std::nullopt);

    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Cuts off the whole old tail and one byte more, so the rewritten file holds a single hit and
    // 19,999,999 bytes, the largest size that is still read.
    ASSERT_TRUE(file.resize(19'999'999 - tail.size()));
    ASSERT_TRUE(file.seek(file.size()));
    ASSERT_EQ(file.write(tail), tail.size());
    file.close();
    EXPECT_EQ(AccountInfo::scanDesktopFolder(folder), u"ann@example.com"_s);
}

// The member order is needed: info is built on the clock and the spy on info, and they are
// destroyed in reverse.
class AccountInfoTest : public ::testing::Test {
protected:
    testsupport::FakeClock clock{QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC)};
    AccountInfo info{clock};
    QSignalSpy changed{&info, &AccountInfo::emailsChanged};
    const QByteArray record = id + "\x02{\"email_address\":\"ann@example.com\"}";
};

TEST_F(AccountInfoTest, OneCacheEntryServesEverySpellingOfTheFolder) {
    const QString folder = makeDesktopFolder(home() + u"/Desktop data"_s, {{u"IndexedDB/a.log"_s, record}});
    testsupport::makeLink(folder, home() + u"/link"_s);

    // The first question only starts the scan; the answer is there once the signal has come.
    EXPECT_EQ(info.email(folder), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (changed.count()) == (1); }, quorvel::testsupport::hangDeadlineMs));
    // Trailing slash, dot, link and tilde all lead to the same folder key, so none of these
    // spellings starts a scan of its own.
    for (const QString& spelling :
         {folder, folder + u"/"_s, home() + u"/./Desktop data"_s, home() + u"/link"_s, u"~/Desktop data"_s})
        EXPECT_EQ(info.email(spelling), u"ann@example.com"_s) << qPrintable(spelling);
    EXPECT_EQ(info.emails(), (QMap<QString, QString>{{files::folderKey(folder), u"ann@example.com"_s}}));

    // Signing in to another account later changes nothing for the rest of the process.
    writeFile(folder + u"/IndexedDB/a.log"_s, id + "\x02{\"email_address\":\"other@example.com\"}");
    // An hour is far past the wait after a fruitless scan, so the old address stays because it was
    // found, not because it is too early to look again.
    clock.set(clock.now().addSecs(3600));
    EXPECT_EQ(info.email(folder), u"ann@example.com"_s);
    // Lets a scan that was started after all deliver its result before the signals are counted.
    finishScans();
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AccountInfoTest, AFolderStoredWithATildeIsReadInTheHomeFolder) {
    makeDesktopFolder(home() + u"/Tilde data"_s, {{u"IndexedDB/a.log"_s, record}});
    const QString started = QDir::currentPath();
    // From another working directory, a tilde taken as a plain folder name would lead nowhere.
    ASSERT_TRUE(QDir::setCurrent(testsupport::makeFolder(home() + u"/somewhere else"_s)));
    EXPECT_EQ(info.email(u"~/Tilde data"_s), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (changed.count()) == (1); }, quorvel::testsupport::hangDeadlineMs));
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(started);
    EXPECT_EQ(info.email(home() + u"/Tilde data"_s), u"ann@example.com"_s);
}

TEST_F(AccountInfoTest, AFolderWithoutAnAddressIsScannedAgainOnlyAfterThirtySeconds) {
    const QString folder = testsupport::makeFolder(home() + u"/Signed out"_s);
    EXPECT_EQ(info.email(folder), std::nullopt);
    // The fruitless scan must end before the files are added, or it might still find them.
    finishScans();

    makeDesktopFolder(folder, {{u"IndexedDB/a.log"_s, record}});
    // The limit is tested from both sides: at 29,999 ms nothing is scanned, and one millisecond
    // later, at 30,000, the next question starts a scan.
    clock.set(clock.now().addMSecs(29'999));
    EXPECT_EQ(info.email(folder), std::nullopt);
    finishScans();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(info.emails().isEmpty());

    clock.set(clock.now().addMSecs(1));
    // Still empty, since this call only starts the new scan.
    EXPECT_EQ(info.email(folder), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (changed.count()) == (1); }, quorvel::testsupport::hangDeadlineMs));
    EXPECT_EQ(info.email(folder), u"ann@example.com"_s);
}

} // namespace
