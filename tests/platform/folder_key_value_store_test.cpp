/*
 * These tests cover a key-value store that keeps each value in its own file in a folder which
 * other machines may also write to. The free functions that turn keys into file names and values
 * into file contents are tested first, since the store tests write such files by hand. Two stores
 * on one folder then play two machines, with signal spies counting the reports each one gets.
 * Those tests depend on timing: a report is awaited up to a long deadline, and silence is checked
 * over a fixed quiet time.
 */
#include "platform/file_ops.h"
#include "platform/linux/folder_key_value_store.h"

#include "hang_deadline.h"
#include "test_home.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace quorvel;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testsupport::home;

namespace {

// Given to every store here. quietMs is twelve times as long, and has to stay well above it for
// the checks of silence to mean anything.
constexpr auto settle = 50ms;
// Long enough for a change that is going to be reported to have settled several times over.
constexpr int quietMs = 600;

TEST(FolderKeyValueStore, KeysAreSafeFileNamesAndForeignFilesAreNoKeys) {
    // Only a leading dot is escaped, so "../x" becomes "%2E.%2Fx.value": the second dot stays and
    // the slash becomes %2F, which leaves one visible name inside the folder. Other characters go
    // by their UTF-8 bytes, as ü does with %C3%BC.
    const struct {
        QString key;
        QString fileName;
    } cases[]{
        {u"doc"_s, u"doc.value"_s},
        {u"icon.0A1B2C3D-0000-4000-8000-00000000000F"_s, u"icon.0A1B2C3D-0000-4000-8000-00000000000F.value"_s},
        {u"../x"_s, u"%2E.%2Fx.value"_s},
        {u".hidden"_s, u"%2Ehidden.value"_s},
        {u"a b/ü%"_s, u"a%20b%2F%C3%BC%25.value"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyFileName(c.key), c.fileName);
        EXPECT_EQ(keyOfFileName(c.fileName), c.key);
    }
    // A name counts only if it is exactly what its key would be written as. "%64oc.value" would
    // decode to "doc", whose file is "doc.value"; accepting both would give one key two files.
    // Lower-case hex, a bare leading dot and a raw ü fail for the same reason.
    for (const QString& foreign : {u"doc"_s, u".value"_s, u"doc.value.AbC123"_s, u".syncthing.doc.value.tmp"_s,
                                   u"%64oc.value"_s, u"%2e.value"_s, u"..value"_s, u"ü.value"_s})
        EXPECT_EQ(keyOfFileName(foreign), std::nullopt) << qPrintable(foreign);
}

TEST(FolderKeyValueStore, NumbersReadBackBitForBit) {
    // A fixed seed repeats the same sequence, so a failing number can be found again.
    std::mt19937_64 random(1970);
    std::uniform_real_distribution<double> seconds(-1e9, 3e9);
    for (int i = 0; i < 2000; ++i) {
        // The first two rounds take the edge cases: negative zero, and the smallest double above
        // zero.
        const double value = i == 0 ? -0.0 : i == 1 ? 5e-324 : seconds(random);
        const double back = valueOfFileContent(fileContentOfValue(value)).value().toDouble();
        // Compared as bytes because == would take -0.0 and 0.0 for the same number.
        ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << value;
    }
    // The first line names the kind and the rest is the value, so data may hold line feeds of its
    // own.
    EXPECT_EQ(fileContentOfValue(1765894123.5), "number\n1765894123.5");
    EXPECT_EQ(fileContentOfValue(QByteArray("a\nb")), "data\na\nb");
}

TEST(FolderKeyValueStore, KeepsDataAndExactNumbersInPrivateFiles) {
    const QString folder = testsupport::makeFolder(home() + u"/Library/Mobile Documents/Quorvel"_s);
    FolderKeyValueStore store(folder, settle);
    EXPECT_TRUE(store.signedIn());
    // Missing data is told apart from empty data, but a missing number reads as 0, just like a
    // stored 0.
    EXPECT_EQ(store.data(u"doc"_s), std::nullopt);
    EXPECT_EQ(store.number(u"doc"_s), 0);

    // The length is given because the bytes include a NUL, at which a plain conversion from the
    // literal would stop.
    const QByteArray png("\x89PNG\r\n\x1a\n\0binary", 16);
    const double stamp = 1765894123.4567891;
    store.setData(u"doc"_s, "{}");
    store.setData(u"icon.A"_s, png);
    store.setNumber(u"iconstamp.A"_s, stamp);
    store.setData(u"../escape"_s, "x");

    EXPECT_EQ(store.data(u"doc"_s), QByteArray("{}"));
    EXPECT_EQ(store.data(u"icon.A"_s), png);
    const double read = store.number(u"iconstamp.A"_s);
    EXPECT_EQ(std::memcmp(&read, &stamp, sizeof stamp), 0);
    // Each kind of value is only found by its own reader.
    EXPECT_EQ(store.data(u"iconstamp.A"_s), std::nullopt);
    EXPECT_EQ(store.number(u"icon.A"_s), 0);

    const QVariantMap all = store.dictionary();
    // QVariantMap keeps its keys sorted, so the expected order does not depend on how the folder
    // is listed.
    EXPECT_EQ(all.keys(), (QStringList{u"../escape"_s, u"doc"_s, u"icon.A"_s, u"iconstamp.A"_s}));
    EXPECT_EQ(all.value(u"icon.A"_s).toByteArray(), png);
    EXPECT_EQ(all.value(u"iconstamp.A"_s).toDouble(), stamp);
    // Nothing lands outside the folder, and the document may hold secrets.
    EXPECT_FALSE(QFile::exists(home() + u"/Library/Mobile Documents/escape"_s));
    // Hidden files are listed too, so a leftover dot file with wider permissions would also be
    // caught.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        EXPECT_EQ(files::mode(folder + u'/' + name), 0600u) << qPrintable(name);

    store.remove(u"icon.A"_s);
    // Removing a key that was never stored must pass quietly.
    store.remove(u"never.there"_s);
    EXPECT_EQ(store.data(u"icon.A"_s), std::nullopt);
    EXPECT_FALSE(store.dictionary().contains(u"icon.A"_s));

    // Files a sync tool leaves behind are not values, nor is anything but data or a number.
    testsupport::writeFile(folder + u"/doc.value.tmp"_s, "junk");
    testsupport::writeFile(folder + u"/broken.value"_s, "not a property list");
    testsupport::writeFile(folder + u"/text.value"_s, "text\nabc");
    // Trailing text spoils the whole number: it reads as 0 rather than 1.5, and the key stays out
    // of the dictionary.
    testsupport::writeFile(folder + u"/nonumber.value"_s, "number\n1.5 apples");
    testsupport::writeFile(folder + u"/whole.value"_s, "number\n7");
    EXPECT_EQ(store.dictionary().keys(), (QStringList{u"../escape"_s, u"doc"_s, u"iconstamp.A"_s, u"whole"_s}));
    EXPECT_EQ(store.data(u"text"_s), std::nullopt);
    EXPECT_EQ(store.number(u"nonumber"_s), 0);
    EXPECT_EQ(store.number(u"whole"_s), 7.0);
}

TEST(FolderKeyValueStore, WithoutTheFolderNothingIsSignedInReadOrCreated) {
    const QString folder = home() + u"/Library/Mobile Documents/Quorvel"_s;
    FolderKeyValueStore store(folder, settle);
    EXPECT_FALSE(store.signedIn());
    // Writes without the folder are dropped. Creating it here would make the store look signed in
    // from then on.
    store.setData(u"doc"_s, "{}");
    store.setNumber(u"n"_s, 1);
    store.synchronize();
    EXPECT_FALSE(QFile::exists(folder));
    EXPECT_FALSE(QFile::exists(home() + u"/Library/Mobile Documents"_s));
    EXPECT_TRUE(store.dictionary().isEmpty());
}

TEST(FolderKeyValueStore, ReportsChangesFromOtherMachinesButNotItsOwn) {
    const QString folder = testsupport::makeFolder(home() + u"/Library/Mobile Documents/Quorvel"_s);
    FolderKeyValueStore here(folder, settle);
    FolderKeyValueStore there(folder, settle);
    // Both spies are in place before the first write, so no report can be missed.
    QSignalSpy hereSpy(&here, &KeyValueStore::changedExternally);
    QSignalSpy thereSpy(&there, &KeyValueStore::changedExternally);

    // A burst of writes on one machine is one report on the other, and none on the writer.
    here.setData(u"doc"_s, "1");
    here.setNumber(u"iconstamp.A"_s, 2);
    here.setData(u"doc"_s, "3");
    ASSERT_TRUE(thereSpy.wait(testsupport::hangDeadlineMs));
    // This wait does two jobs: it shows that the writer hears nothing of its own changes, and it
    // keeps the event loop running long enough for a second report to reach the other store before
    // the count is checked.
    EXPECT_FALSE(hereSpy.wait(quietMs));
    EXPECT_EQ(thereSpy.count(), 1);

    there.remove(u"iconstamp.A"_s);
    EXPECT_TRUE(hereSpy.wait(testsupport::hangDeadlineMs));
    EXPECT_FALSE(thereSpy.wait(quietMs));
    EXPECT_EQ(thereSpy.count(), 1);

    // A sync tool that rewrites a file in place.
    hereSpy.clear();
    files::writeInPlace(folder + u"/doc.value"_s, "data\n4");
    EXPECT_TRUE(hereSpy.wait(testsupport::hangDeadlineMs));
    // The value must come from the file, as this store itself last wrote "3".
    EXPECT_EQ(here.data(u"doc"_s), QByteArray("4"));
}

TEST(FolderKeyValueStore, AFolderThatAppearsLaterIsPickedUpBySynchronize) {
    const QString folder = home() + u"/Library/Mobile Documents/Quorvel"_s;
    FolderKeyValueStore store(folder, settle);
    QSignalSpy spy(&store, &KeyValueStore::changedExternally);
    testsupport::makeFolder(folder);
    testsupport::writeFile(folder + u"/doc.value"_s, "data\n{}");
    // Expected before synchronize() runs, so the answer has to follow the folder as it is now and
    // not as it was at construction.
    EXPECT_TRUE(store.signedIn());
    store.synchronize();
    ASSERT_TRUE(spy.wait(testsupport::hangDeadlineMs));

    // From now on the folder is watched.
    spy.clear();
    // No synchronize() follows this write, so the report has to come from watching the folder.
    testsupport::writeFile(folder + u"/other.value"_s, "number\n1.5");
    EXPECT_TRUE(spy.wait(testsupport::hangDeadlineMs));
    EXPECT_EQ(store.number(u"other"_s), 1.5);
}

} // namespace
