#include "platform/file_ops.h"
#include "platform/preferences_domain.h"
#include "platform/property_list.h"

#include "test_home.h"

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
    EXPECT_FALSE(prefs.contains(QStringLiteral("on")));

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
    PreferencesDomain reader(QStringLiteral("com.example.shared"));
    const double stamp = 1734355200.123456789;
    writer.setValue(QStringLiteral("stamp"), stamp);
    writer.setValue(QStringLiteral("list"), QVariantList{QStringLiteral("a"), qlonglong(-3)});

    const double back = reader.value(QStringLiteral("stamp")).toDouble();
    EXPECT_EQ(std::memcmp(&back, &stamp, sizeof back), 0);
    EXPECT_EQ(reader.value(QStringLiteral("list")), (QVariantList{QStringLiteral("a"), qlonglong(-3)}));
}

TEST(PreferencesDomain, UnreadableFileReadsAsEmpty) {
    PreferencesDomain prefs(QStringLiteral("com.example.broken"));
    testsupport::writeFile(prefs.path(), QByteArrayLiteral("garbage"));
    EXPECT_TRUE(prefs.storedValues().isEmpty());
    EXPECT_FALSE(prefs.value(QStringLiteral("x")).isValid());
}

// The app's own preferences carry the sync state of profiles whose variables may hold tokens.
TEST(PreferencesDomain, TheFileIsForItsOwnerOnly) {
    PreferencesDomain prefs(QStringLiteral("com.example.private"));
    prefs.setBool(QStringLiteral("x"), true);
    EXPECT_EQ(files::mode(prefs.path()), 0600u);
    files::setMode(prefs.path(), 0644);
    prefs.removeValue(QStringLiteral("x"));
    EXPECT_EQ(files::mode(prefs.path()), 0600u);
}

} // namespace
