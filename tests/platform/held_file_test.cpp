/*
 * These tests cover a file that stays locked for as long as the object holding it lives. One
 * object creates or takes the file, and further attempts to take it must fail until that object or
 * its process is gone. Later tests hold the file in a forked child that is killed, and offer files
 * that must be refused because of their type or permissions.
 */
#include "platform/file_ops.h"
#include "platform/held_file.h"

#include "forked_child.h"
#include "test_home.h"

#include <QDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::entriesOf;
using testsupport::home;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

TEST(HeldFile, IsWrittenWholeForItsOwnerAndHeldUntilLetGoOf) {
    const QString folder = testsupport::makeFolder(home() + u"/records"_s);
    const QString path = folder + u"/a.json"_s;
    {
        // The enclosing block ends this object's life, which is what lets go of the file without
        // deleting it.
        HeldFile held = HeldFile::create(path, "first");
        EXPECT_EQ(readFile(path), "first");
        EXPECT_EQ(files::mode(path), 0600u);
        // Another open of the file, as another process's start makes, finds it held.
        EXPECT_FALSE(HeldFile::take(path));

        held.rewrite("second");
        EXPECT_EQ(readFile(path), "second");
        EXPECT_EQ(files::mode(path), 0600u);
        EXPECT_FALSE(HeldFile::take(path)) << "a rewrite must not let go of the file";
        EXPECT_EQ(entriesOf(folder), QStringList{u"a.json"_s}) << "no version is left beside it";
    }
    // Let go of without being removed, as when its process ends: now it can be taken and read.
    std::optional<HeldFile> taken = HeldFile::take(path);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->read(64), QByteArray("second"));
    EXPECT_FALSE(HeldFile::take(path)) << "taken, it is held again";
    EXPECT_TRUE(taken->remove());
    EXPECT_TRUE(entriesOf(folder).isEmpty());
}

// The lock goes with the process, however it ends: a process killed while it holds the file leaves it to be taken.
TEST(HeldFile, AFileIsHeldUntilItsProcessEndsHoweverItEnds) {
    const QString path = testsupport::makeFolder(home() + u"/records"_s) + u"/a.json"_s;
    // The pipe tells the parent when the child holds the file; without it the parent could try to
    // take the file before it exists.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = testsupport::forkTestChild();
    ASSERT_GE(child, 0);
    // The child must not return into the test runner, or the remaining tests would run twice. It
    // waits here to be killed.
    if (child == 0) {
        ::close(ready[0]);
        const HeldFile held = HeldFile::create(path, "live");
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own writing end, so if the child dies early the read returns 0 and
    // the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    EXPECT_FALSE(HeldFile::take(path));
    ::kill(child, SIGKILL);
    int status = 0;
    // kill() only sends the signal. The lock is sure to be gone once the child has ended, so it is
    // waited for before the file is taken.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::optional<HeldFile> taken = HeldFile::take(path);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->read(64), QByteArray("live"));
}

TEST(HeldFile, OnlyARegularFileOfItsOwnerThatOthersCannotChangeIsTakenAndReadWithinItsBound) {
    const QString folder = testsupport::makeFolder(home() + u"/records"_s);
    writeFile(folder + u"/plain.json"_s, "12345678");
    writeFile(folder + u"/shared.json"_s, "{}");
    // 0620 lets the group write, which is enough for refusal.
    files::setMode(folder + u"/shared.json"_s, 0620);
    writeFile(home() + u"/elsewhere.json"_s, "{}");
    testsupport::makeLink(home() + u"/elsewhere.json"_s, folder + u"/link.json"_s);
    testsupport::makeFolder(folder + u"/folder.json"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + u"/pipe.json"_s).constData(), 0600), 0);

    std::optional<HeldFile> plain = HeldFile::take(folder + u"/plain.json"_s);
    ASSERT_TRUE(plain);
    // The bound is inclusive: 8 bytes are read with a bound of 8 and refused with 7.
    EXPECT_EQ(plain->read(8), QByteArray("12345678"));
    EXPECT_EQ(plain->read(7), std::nullopt) << "a file longer than the bound is not read";
    for (const char* name : {"shared.json", "link.json", "folder.json", "pipe.json", "missing.json"})
        EXPECT_FALSE(HeldFile::take(folder + u'/' + QString::fromLatin1(name))) << name;
}

} // namespace
