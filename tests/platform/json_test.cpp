/*
 * Pins down the json helpers in both directions. Texts go through parseObject into readers that
 * either give the asked type or throw DecodeError, and objects go through prettyText or
 * compactText and are then compared as bytes or parsed again. Numbers get the closest look:
 * integers must not pass through a double, doubles must come back bit for bit, and
 * numbersSurviveRewrite judges a raw text before anything is rewritten.
 */
#include "platform/json.h"
#include "platform/json_numbers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

TEST(Json, StrictReadersRejectEveryOtherType) {
    // One key per JSON type, plus the borderline numbers: "zero" is present although it is falsy,
    // and "whole" is an integer in value though it is written with a fraction.
    const QJsonObject object = json::parseObject(R"({"s": "text", "b": true, "n": 1.5, "i": 7, "a": [1],
                                                     "nul": null, "zero": 0, "whole": 3.0})");
    EXPECT_EQ(json::requiredString(object, u"s"_s), u"text"_s);
    EXPECT_EQ(json::optionalBool(object, u"b"_s), true);
    EXPECT_EQ(json::optionalNumber(object, u"n"_s), 1.5);
    EXPECT_EQ(json::requiredInteger(object, u"i"_s), 7);
    EXPECT_EQ(json::requiredInteger(object, u"zero"_s), 0);
    // Being an integer depends on the value, not the spelling: 3.0 reads as 3, while the 1.5 under
    // "n" throws further down.
    EXPECT_EQ(json::requiredInteger(object, u"whole"_s), 3);
    EXPECT_EQ(json::requiredArray(object, u"a"_s).size(), 1);
    EXPECT_EQ(json::requiredNumber(object, u"n"_s), 1.5);
    EXPECT_EQ(json::requiredNumber(object, u"i"_s), 7.0);
    EXPECT_EQ(json::requiredBool(object, u"b"_s), true);
    EXPECT_TRUE(json::requiredObject(QJsonObject{{u"o"_s, QJsonObject{}}}, u"o"_s).isEmpty());

    // Absent and null are missing for both kinds of reader.
    for (const QString& key : {u"absent"_s, u"nul"_s}) {
        // The two kinds differ only in how they report a missing value: the optional readers
        // return nullopt, the required ones throw.
        EXPECT_EQ(json::optionalString(object, key), std::nullopt);
        EXPECT_EQ(json::optionalBool(object, key), std::nullopt);
        EXPECT_EQ(json::optionalNumber(object, key), std::nullopt);
        EXPECT_EQ(json::optionalArray(object, key), std::nullopt);
        EXPECT_THROW(json::requiredString(object, key), json::DecodeError);
        EXPECT_THROW(json::requiredInteger(object, key), json::DecodeError);
        EXPECT_THROW(json::requiredArray(object, key), json::DecodeError);
        EXPECT_THROW(json::requiredNumber(object, key), json::DecodeError);
        EXPECT_THROW(json::requiredBool(object, key), json::DecodeError);
        EXPECT_THROW(json::requiredObject(object, key), json::DecodeError);
    }

    // Optional excuses absence, never a wrong type, so a malformed value cannot pass for a missing
    // one. Nothing is converted either: 7 and 0 are not booleans, and true is not a number.
    EXPECT_THROW(json::requiredString(object, u"n"_s), json::DecodeError);
    EXPECT_THROW(json::optionalString(object, u"b"_s), json::DecodeError);
    EXPECT_THROW(json::optionalBool(object, u"i"_s), json::DecodeError);
    EXPECT_THROW(json::optionalBool(object, u"s"_s), json::DecodeError);
    EXPECT_THROW(json::optionalNumber(object, u"s"_s), json::DecodeError);
    EXPECT_THROW(json::optionalNumber(object, u"b"_s), json::DecodeError);
    EXPECT_THROW(json::requiredInteger(object, u"n"_s), json::DecodeError);
    EXPECT_THROW(json::requiredInteger(object, u"s"_s), json::DecodeError);
    EXPECT_THROW(json::optionalArray(object, u"s"_s), json::DecodeError);
    EXPECT_THROW(json::requiredNumber(object, u"s"_s), json::DecodeError);
    EXPECT_THROW(json::requiredBool(object, u"zero"_s), json::DecodeError);
    EXPECT_THROW(json::requiredObject(object, u"a"_s), json::DecodeError);
    // These two take a value already looked up instead of an object and a key, and are just as
    // strict.
    EXPECT_THROW(json::asObject(object.value(u"a"_s), u"a"_s), json::DecodeError);
    EXPECT_THROW(json::asString(object.value(u"i"_s), u"i"_s), json::DecodeError);
}

TEST(Json, ParsingFailsForTextsThatAreNotOneObject) {
    // Each text fails in its own way: no JSON at all, sound JSON whose top is an array, nothing,
    // an object never closed, and a complete object with more text behind it.
    for (const QByteArray& text : {QByteArray("not json"), QByteArray("[1, 2]"), QByteArray(""),
                                   QByteArray("{\"a\": 1"), QByteArray("{\"a\": 1} trailing")})
        EXPECT_THROW(json::parseObject(text), json::DecodeError) << text.constData();
}

TEST(Json, WritesSortedKeysPrettyAndCompact) {
    // The keys are given in reverse order on both levels, so insertion order cannot pass for
    // sorted order.
    const QJsonObject object{{u"zeta"_s, 1}, {u"alpha"_s, QJsonObject{{u"y"_s, true}, {u"b"_s, u"x"_s}}}};
    EXPECT_EQ(json::compactText(object), R"({"alpha":{"b":"x","y":true},"zeta":1})");
    const QByteArray pretty = json::prettyText(object);
    // Seven lines, each ended by a newline: the outer brace, "alpha" with its brace, "b", "y", the
    // inner closing brace, "zeta", and the outer closing brace. The last newline is therefore part
    // of the text.
    EXPECT_EQ(pretty.count('\n'), 7) << pretty.constData();
    EXPECT_LT(pretty.indexOf("\"alpha\""), pretty.indexOf("\"zeta\""));
    EXPECT_LT(pretty.indexOf("\"b\""), pretty.indexOf("\"y\""));
    EXPECT_EQ(json::parseObject(pretty), object);
    EXPECT_EQ(json::compactText(QJsonArray{1, u"two"_s}), R"([1,"two"])");
}

TEST(Json, SlashesAndNonASCIITextAreWrittenPlainly) {
    const QJsonObject object{{u"url"_s, u"https://example.com/a/b"_s}, {u"name"_s, u"日本 café"_s}};
    for (const QByteArray& text : {json::prettyText(object), json::compactText(object)}) {
        EXPECT_TRUE(text.contains("\"https://example.com/a/b\"")) << text.constData();
        EXPECT_TRUE(text.contains("日本 café")) << text.constData();
        EXPECT_FALSE(text.contains('\\')) << text.constData();
    }
}

TEST(Json, IntegersStayIntegersAndDoublesRoundTripExactly) {
    const qint64 big = (qint64(1) << 53) + 1; // not representable as a double
    const QJsonObject written{{u"version"_s, 1}, {u"negative"_s, -42}, {u"big"_s, big}};
    const QByteArray text = json::compactText(written);
    // A detour through a double would turn the big value into 9007199254740992, one less than
    // written.
    EXPECT_EQ(text, R"({"big":9007199254740993,"negative":-42,"version":1})");
    const QJsonObject read = json::parseObject(text);
    EXPECT_EQ(json::requiredInteger(read, u"big"_s), big);
    EXPECT_EQ(json::requiredInteger(read, u"negative"_s), -42);

    // The fixed seed gives the same 2000 values on each run, so a failure can be repeated.
    std::mt19937_64 random(20010101);
    std::uniform_real_distribution<double> seconds(-1e9, 2e9);
    for (int i = 0; i < 2000; ++i) {
        const double value = seconds(random);
        const QJsonObject back = json::parseObject(json::prettyText(QJsonObject{{u"t"_s, value}}));
        const double result = json::optionalNumber(back, u"t"_s).value();
        // Comparing the bytes catches a loss in the last bit and also tells -0.0 from 0.0, which
        // == treats as equal.
        ASSERT_EQ(std::memcmp(&result, &value, sizeof value), 0) << value;
    }
}

TEST(Json, TellsWhetherEveryNumberSurvivesARewrite) {
    // Surviving means keeping the value, not the spelling: 1.50 and 1e2 pass. Integers pass up to
    // 9223372036854775807, and one more fails, as does a decimal with more digits than a double
    // can hold. Long digits inside a string do not count, even after an escaped quote, whereas
    // numbers nested in lists and objects do.
    const struct {
        const char* text;
        bool survives;
    } cases[] = {
        {R"({"a": 1, "b": -42, "c": 9007199254740993, "d": 9223372036854775807})", true},
        {R"({"a": 1.50, "b": 1e2, "c": 2.5E-3, "d": -0, "e": 0.1, "f": 1.7976931348623157e308})", true},
        {R"({"text": "12345678901234567890 and 0.10000000000000000001", "escaped": "\" 12345678901234567890"})", true},
        {R"({"a": 12345678901234567890})", false},
        {R"({"a": 9223372036854775808})", false},
        {R"({"a": -98765432109876543210987})", false},
        {R"({"a": 0.10000000000000000001})", false},
        {R"({"list": [1, 2, {"deep": 123456789012345678901234567890}]})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json::numbersSurviveRewrite(c.text), c.survives) << c.text;
}

} // namespace
