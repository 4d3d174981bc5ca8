/*
 * Checks the JSON form of an operation record both ways: a record of each kind must read back
 * equal to what was written, and a text with one part cut or changed must throw json::DecodeError.
 * The second test damages a fresh copy of one good text for each case, so that a refusal can be
 * put down to that single change.
 */
#include "platform/json.h"
#include "profiles/data/operation_record.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using Kind = OperationRecord::Kind;

namespace {

TEST(OperationRecord, EachKindReadsBackAsWritten) {
    const QUuid id = QUuid::createUuid();
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold: read through a
    // JSON number it would come back as 9007199254740992 and the records would differ. Folders
    // without an identity and the curly quotes must survive the trip as well.
    const OperationRecord records[] = {
        {.kind = Kind::importCopy,
         .profile = id,
         .profileName = u"Default 2"_s,
         .sourceName = u"Default"_s,
         .folders = {{u"/home/ann/Profiles/default-2"_s, std::nullopt}}},
        {.kind = Kind::duplicate,
         .profile = id,
         .profileName = u"Work Copy"_s,
         .sourceName = u"Work “quoted”"_s,
         // Device and inode numbers use every bit.
         .folders = {{u"/home/ann/Profiles/work-copy"_s, ItemIdentity{~quint64(0), 1}}}},
        {.kind = Kind::replace,
         .profile = id,
         .profileName = u"Work"_s,
         .sourceName = u"Claude"_s,
         .folders = {{u"/p/work/desktop"_s, ItemIdentity{64769, 9007199254740993}}, {u"/p/work/code"_s, std::nullopt}},
         .backupSuffix = u".backup-20250314-092653"_s,
         .importedFrom = u"/home/ann/Library/Application Support/Claude"_s},
    };
    for (const OperationRecord& record : records)
        EXPECT_EQ(operationRecordFromJson(operationRecordToJson(record)), record) << int(record.kind);
}

TEST(OperationRecord, ARecordThatIsNotWholeOrOfAnotherShapeIsRefused) {
    const QByteArray replace =
        R"({"version": 1, "operation": "replace", "profile": "4a1c1d6e-8e6b-4f7e-9d1a-2b3c4d5e6f70",
        "profileName": "W", "sourceName": "C", "backupSuffix": ".backup-20250314-092653",
        "folders": [{"path": "/p/w/desktop", "device": "1", "inode": "2"}, {"path": "/p/w/code"}]})";
    // If the undamaged text did not decode, the cases below would pass for the wrong reason.
    ASSERT_NO_THROW(operationRecordFromJson(replace));
    // 18446744073709551616 is 2^64, one more than the largest quint64.
    const struct {
        const char* what;
        QByteArray from;
        QByteArray to;
    } damages[] = {
        {"cut short", "}]}", "}]"},
        {"another version", R"("version": 1)", R"("version": 2)"},
        {"an unknown operation", R"("replace")", R"("delete")"},
        {"no profile id", R"("4a1c1d6e-8e6b-4f7e-9d1a-2b3c4d5e6f70")", R"("work")"},
        {"a number that is not text", R"("inode": "2")", R"("inode": 2)"},
        {"a negative number", R"("inode": "2")", R"("inode": "-2")"},
        {"a number beyond 64 bits", R"("inode": "2")", R"("inode": "18446744073709551616")"},
        {"a device without an inode", R"(, "inode": "2")", ""},
        {"one folder where a replacement has two", R"(, {"path": "/p/w/code"})", ""},
        {"an empty path", R"("/p/w/code")", R"("")"},
        {"no backup suffix", R"("backupSuffix": ".backup-20250314-092653",)", ""},
        {"a name that is not text", R"("sourceName": "C")", R"("sourceName": ["C"])"},
    };
    for (const auto& damage : damages) {
        QByteArray text = replace;
        // A part that is not found would leave the text whole, and the case would then test
        // nothing.
        ASSERT_TRUE(text.contains(damage.from)) << damage.what;
        text.replace(damage.from, damage.to);
        EXPECT_THROW(operationRecordFromJson(text), json::DecodeError) << damage.what;
    }
}

} // namespace
