/*
 * Covers the life of a preferences file: registered defaults answer until a value is stored, and
 * stored values go to a binary property list under the home's Library/Preferences. Another object
 * for the same domain sees them there. A file that cannot be read as a dictionary counts as empty
 * and is kept aside at the next write, and writing leaves the file readable by its owner only.
 */
#include "platform/file_ops.h"
#include "platform/preferences_domain.h"
#include "platform/property_list.h"

#include "test_home.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>

using namespace quorvel;

namespace {

TEST(PreferencesDomain, DefaultsAnswerUntilAValueIsStored) {
    PreferencesDomain prefs(QStringLiteral("com.example.test"));
    EXPECT_EQ(prefs.path(), testsupport::home() + QStringLiteral("/Library/Preferences/com.example.test.plist"));
    prefs.registerDefaults({{QStringLiteral("on"), true}});
    EXPECT_TRUE(prefs.boolValue(QStringLiteral("on")));
    EXPECT_FALSE(prefs.boolValue(QStringLiteral("absent")));
    // A default answers boolValue but does not count as stored.
    EXPECT_FALSE(prefs.contains(QStringLiteral("on")));

    // A stored false must win over the default true: what decides is whether a value is stored,
    // not whether it is true. Removing it uncovers the default again.
    prefs.setBool(QStringLiteral("on"), false);
    EXPECT_FALSE(prefs.boolValue(QStringLiteral("on")));
    EXPECT_TRUE(prefs.contains(QStringLiteral("on")));
    const QByteArray file = testsupport::readFile(prefs.path());
    EXPECT_TRUE(plist::isBinary(file));

    prefs.removeValue(QStringLiteral("on"));
    EXPECT_TRUE(prefs.boolValue(QStringLiteral("on")));
}

TEST(PreferencesDomain, ValuesRoundTripExactlyAndChangesFromOutsideAreSeen) {
    PreferencesDomain writer(QStringLiteral("com.example.shared"));
    // Created before anything is written, so the values it gives can only come from what the other
    // object stored later.
    PreferencesDomain reader(QStringLiteral("com.example.shared"));
    const double stamp = 1734355200.123456789;
    writer.setValue(QStringLiteral("stamp"), stamp);
    writer.setValue(QStringLiteral("list"), QVariantList{QStringLiteral("a"), qlonglong(-3)});

    const double back = reader.value(QStringLiteral("stamp")).toDouble();
    // Bytes are compared because a stamp that lost its last bits on the way would still look right
    // when printed.
    EXPECT_EQ(std::memcmp(&back, &stamp, sizeof back), 0);
    EXPECT_EQ(reader.value(QStringLiteral("list")), (QVariantList{QStringLiteral("a"), qlonglong(-3)}));
}

// The file may still hold every setting and the sync stamp: the next write sets it aside rather than over it.
TEST(PreferencesDomain, AnUnreadableFileReadsAsEmptyAndIsSetAsideBeforeAWrite) {
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"garbage", "garbage"},
        {"an array", plist::serialize(QVariantList{true}, plist::Format::Binary)},
    };
    for (const auto& c : cases) {
        // Each case has a domain of its own, with the space taken out: "an array" becomes
        // com.example.anarray. The second content is a sound property list, only not a dictionary.
        PreferencesDomain prefs(QStringLiteral("com.example.") + QString::fromLatin1(c.name).remove(u' '));
        testsupport::writeFile(prefs.path(), c.content);
        EXPECT_TRUE(prefs.storedValues().isEmpty()) << c.name;
        EXPECT_FALSE(prefs.value(QStringLiteral("x")).isValid()) << c.name;

        prefs.setBool(QStringLiteral("x"), true);
        EXPECT_EQ(prefs.storedValues(), (QVariantMap{{QStringLiteral("x"), true}})) << c.name;
        const QStringList aside =
            QDir(QFileInfo(prefs.path()).path())
                .entryList({QFileInfo(prefs.path()).fileName() + QStringLiteral(".unreadable-*")});
        // Stops here on any other count, as the next line takes the first name from the list.
        ASSERT_EQ(aside.size(), 1) << c.name;
        EXPECT_EQ(testsupport::readFile(QFileInfo(prefs.path()).path() + u'/' + aside.first()), c.content) << c.name;
    }
}

// The app's own preferences carry the sync state of profiles whose variables may hold tokens.
TEST(PreferencesDomain, TheFileIsForItsOwnerOnly) {
    PreferencesDomain prefs(QStringLiteral("com.example.private"));
    prefs.setBool(QStringLiteral("x"), true);
    EXPECT_EQ(files::mode(prefs.path()), 0600u);
    // Loosens the file from outside; the next write, here a removal, must bring the owner-only
    // mode back.
    files::setMode(prefs.path(), 0644);
    prefs.removeValue(QStringLiteral("x"));
    EXPECT_EQ(files::mode(prefs.path()), 0600u);
}

} // namespace
