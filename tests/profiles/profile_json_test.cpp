/*
 * Checks the JSON form of a profile in both directions: what is written, what is filled in when a
 * key is absent, and what is refused. A complete profile serves as the base for the writing, round
 * trip and rejection tests, the last of which spoil one field at a time. Reading takes a fallback
 * time for records without createdAt. A value of the wrong type must throw json::DecodeError
 * instead of quietly turning into a default.
 */
#include "platform/json.h"
#include "profiles/profile_json.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Differs from the createdAt in fullProfile, so a fallback used by mistake shows up in a round
// trip. The fraction .25 is exact in binary, which makes plain equality fit.
const ReferenceSeconds readingTime = 755000000.25;

// Fields with a default get another value here, such as teal for orange and claude for badge, so a
// field lost on the way breaks equality. The second variable has an empty key and value, which
// must be accepted. Variable ids are random, so results of two calls are not equal.
Profile fullProfile() {
    Profile p;
    p.id = QUuid(u"3F2A9C1B-1111-4222-8333-444444444444"_s);
    p.name = u"Work ✓"_s;
    p.color = ProfileColor::teal;
    p.symbol = u"briefcase.fill"_s;
    p.desktopDir = u"/Users/a/Library/Application Support/Quorvel/Profiles/work/desktop"_s;
    p.codeDir = u"/Users/a/Library/Application Support/Quorvel/Profiles/work/code"_s;
    p.openAtStart = true;
    p.notes = u"line one\nline two"_s;
    p.env = {{QUuid::createUuid(), u"GIT_AUTHOR_NAME"_s, u"Ann"_s}, {QUuid::createUuid(), QString(), QString()}};
    p.createdAt = 756123456.789012;
    p.importedFrom = u"/Users/a/Library/Application Support/Claude"_s;
    p.customIconStamp = 1734355200.5;
    p.dockIcon = DockIconStyle::claude;
    return p;
}

// Goes through the text parser, so number formatting and escapes are tested along with the fields.
Profile readText(const QByteArray& text) {
    return profileFromJson(json::parseObject(text), readingTime);
}

TEST(ProfileJson, AMinimalRecordReadsWithDefaults) {
    const Profile p = readText(R"({"id": "3f2a9c1b-1111-4222-8333-444444444444", "name": "Work",
                                   "desktopDir": "/d", "codeDir": "/c", "unknown": [1, 2]})");
    // The id was given in lower case, and hex case makes no difference to a QUuid. The unknown key
    // in the record is ignored.
    EXPECT_EQ(p.id, QUuid(u"3F2A9C1B-1111-4222-8333-444444444444"_s));
    EXPECT_EQ(p.name, u"Work"_s);
    EXPECT_EQ(p.color, ProfileColor::orange);
    EXPECT_EQ(p.symbol, QString());
    EXPECT_EQ(p.desktopDir, u"/d"_s);
    EXPECT_EQ(p.codeDir, u"/c"_s);
    EXPECT_FALSE(p.openAtStart);
    EXPECT_EQ(p.notes, QString());
    EXPECT_TRUE(p.env.isEmpty());
    EXPECT_EQ(p.createdAt, readingTime);
    EXPECT_EQ(p.importedFrom, std::nullopt);
    EXPECT_EQ(p.customIconStamp, std::nullopt);
    EXPECT_EQ(p.dockIcon, DockIconStyle::badge);

    // null stands for absent where a default exists.
    const Profile nulls = readText(R"({"id": "3F2A9C1B-1111-4222-8333-444444444444", "name": "", "desktopDir": "/d",
                                       "codeDir": "/c", "color": null, "symbol": null, "env": null,
                                       "createdAt": null, "importedFrom": null, "dockIcon": null})");
    // This record also has an empty name, which is accepted; a missing or null name is refused
    // further down.
    EXPECT_EQ(nulls.color, ProfileColor::orange);
    EXPECT_EQ(nulls.createdAt, readingTime);
    EXPECT_EQ(nulls.importedFrom, std::nullopt);
}

TEST(ProfileJson, WritesEveryFieldAndOptionalsOnlyWhenPresent) {
    const Profile full = fullProfile();
    const QJsonObject object = profileToJson(full);
    // QJsonObject returns its keys sorted, so this list is alphabetical and a new field must be
    // added in its sorted place.
    EXPECT_EQ(object.keys(), (QStringList{u"codeDir"_s, u"color"_s, u"createdAt"_s, u"customIconStamp"_s,
                                          u"desktopDir"_s, u"dockIcon"_s, u"env"_s, u"id"_s, u"importedFrom"_s,
                                          u"name"_s, u"notes"_s, u"openAtStart"_s, u"symbol"_s}));
    // Upper case without braces is the stored form, whereas QUuid::toString gives lower case with
    // braces by default.
    EXPECT_EQ(object.value(u"id"_s).toString(), u"3F2A9C1B-1111-4222-8333-444444444444"_s);
    EXPECT_EQ(object.value(u"color"_s).toString(), u"teal"_s);
    EXPECT_EQ(object.value(u"dockIcon"_s).toString(), u"claude"_s);
    EXPECT_TRUE(object.value(u"createdAt"_s).isDouble());
    const QJsonObject var = object.value(u"env"_s).toArray().at(0).toObject();
    EXPECT_EQ(var.keys(), (QStringList{u"id"_s, u"key"_s, u"value"_s}));
    // The variable's id is random, so its case is checked by comparing the text with its own
    // uppercase form.
    EXPECT_EQ(var.value(u"id"_s).toString(), var.value(u"id"_s).toString().toUpper());
    EXPECT_EQ(profileFromJson(json::parseObject(json::prettyText(object)), readingTime), full);

    Profile plain = full;
    plain.importedFrom.reset();
    plain.customIconStamp.reset();
    const QJsonObject written = profileToJson(plain);
    // An empty optional leaves its key out altogether; it is not written as null.
    EXPECT_FALSE(written.contains(u"importedFrom"_s));
    EXPECT_FALSE(written.contains(u"customIconStamp"_s));
    EXPECT_EQ(profileFromJson(written, readingTime), plain);
}

TEST(ProfileJson, CreatedAtRoundTripsBitForBit) {
    // The fixed seed lets a failing value come up again on the next run.
    std::mt19937_64 random(756123456);
    std::uniform_real_distribution<double> seconds(0, 1e9);
    Profile p = fullProfile();
    for (int i = 0; i < 1000; ++i) {
        p.createdAt = seconds(random);
        const Profile back = readText(json::prettyText(profileToJson(p)));
        // Compares the bytes, so a change in the last bit is caught. A double can need 17
        // significant digits to survive as text; writing 15 would fail for many of these values.
        ASSERT_EQ(std::memcmp(&back.createdAt, &p.createdAt, sizeof p.createdAt), 0) << p.createdAt;
    }
}

// One way to spoil a good record: the value put under the key, with a label to name the case when
// it fails.
struct BadRecord {
    const char* what;
    QString key;
    QJsonValue value; // Undefined removes the key
};

TEST(ProfileJson, RecordsThatCannotBeRead) {
    const QJsonObject good = profileToJson(fullProfile());
    QJsonObject varWithoutValue{{u"id"_s, u"3F2A9C1B-1111-4222-8333-444444444444"_s}, {u"key"_s, u"K"_s}};
    QJsonObject varWithBadId{{u"id"_s, u"nope"_s}, {u"key"_s, u"K"_s}, {u"value"_s, u"V"_s}};
    QJsonObject varWithNullKey{
        {u"id"_s, u"3F2A9C1B-1111-4222-8333-444444444444"_s}, {u"key"_s, QJsonValue()}, {u"value"_s, u"V"_s}};
    // QJsonValue() is a JSON null and leaves the key in place, unlike Undefined. Null is refused
    // for name because it has no default. The braced id needs a check of its own, as QUuid would
    // parse it, and the number 1 must not pass for true.
    const QList<BadRecord> cases{
        {"no id", u"id"_s, QJsonValue::Undefined},
        {"no name", u"name"_s, QJsonValue::Undefined},
        {"null name", u"name"_s, QJsonValue()},
        {"no desktopDir", u"desktopDir"_s, QJsonValue::Undefined},
        {"no codeDir", u"codeDir"_s, QJsonValue::Undefined},
        {"id not an id", u"id"_s, u"3F2A9C1B"_s},
        {"braced id", u"id"_s, u"{3F2A9C1B-1111-4222-8333-444444444444}"_s},
        {"id a number", u"id"_s, 7},
        {"unknown colour", u"color"_s, u"magenta"_s},
        {"colour in capitals", u"color"_s, u"Teal"_s},
        {"unknown dock icon", u"dockIcon"_s, u"square"_s},
        {"createdAt as date text", u"createdAt"_s, u"2024-12-16T12:00:00Z"_s},
        {"openAtStart as text", u"openAtStart"_s, u"yes"_s},
        {"openAtStart as number", u"openAtStart"_s, 1},
        {"name as number", u"name"_s, 5},
        {"symbol as bool", u"symbol"_s, false},
        {"notes as array", u"notes"_s, QJsonArray()},
        {"env as object", u"env"_s, QJsonObject()},
        {"env holding text", u"env"_s, QJsonArray{u"A=1"_s}},
        {"variable without value", u"env"_s, QJsonArray{varWithoutValue}},
        {"variable with bad id", u"env"_s, QJsonArray{varWithBadId}},
        {"variable with null key", u"env"_s, QJsonArray{varWithNullKey}},
        {"importedFrom as number", u"importedFrom"_s, 1},
        {"customIconStamp as text", u"customIconStamp"_s, u"1734355200"_s},
    };
    for (const BadRecord& c : cases) {
        // Each case starts from a fresh copy of the good record, so the one changed field is the
        // sole reason for the throw.
        QJsonObject record = good;
        if (c.value.isUndefined())
            record.remove(c.key);
        else
            record.insert(c.key, c.value);
        EXPECT_THROW(profileFromJson(record, readingTime), json::DecodeError) << c.what;
    }
    // The top-level value must be an object too; text there is refused with the same error.
    EXPECT_THROW(profileFromJson(QJsonValue(u"not an object"_s), readingTime), json::DecodeError);
}

} // namespace
