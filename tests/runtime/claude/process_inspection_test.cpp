/*
 * Checks the parser that splits a raw process record into arguments and environment, using records
 * built in memory, and then asks for a process that cannot exist. The parser takes as many strings
 * as argc says for the arguments and reads what follows as NAME=value entries up to the first
 * empty string.
 */
#include "runtime/claude/process_inspection.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace quorvel;

namespace {

// A record as the kernel lays it out: argc, the executable's path, padding, then NUL-terminated strings.
QByteArray record(qint32 argc, const QByteArray& strings, const QByteArray& executable = "/bin/app", int padding = 3) {
    // The count takes the first four bytes in the machine's own byte order.
    QByteArray data(4, '\0');
    std::memcpy(data.data(), &argc, 4);
    // One NUL ends the path and the others are padding, so a padding of 0 still leaves the path
    // terminated.
    return data + executable + QByteArray(1 + padding, '\0') + strings;
}

// Empty args mean that no result is expected at all, and env is then not compared.
struct RecordCase {
    const char* name;
    QByteArray data;
    std::optional<QStringList> args;
    QMap<QString, QString> env;
};

TEST(ProcessInspection, ParsesKernelRecords) {
    using namespace Qt::StringLiterals;
    // The _ba literals keep their inner NULs. In the first case C=3 lies after the empty string
    // and is not read. In the second, argc promises three arguments but the empty one stops them,
    // so "late" is read as an environment entry and dropped for lack of "=".
    const QList<RecordCase> cases{
        {"arguments followed by the environment",
         record(3, "/bin/app\0--user-data-dir=/a b\0-x\0A=1\0B=2\0\0C=3\0"_ba),
         QStringList{u"/bin/app"_s, u"--user-data-dir=/a b"_s, u"-x"_s},
         {{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}}},
        {"an empty argument ends the arguments early",
         record(3, "/bin/app\0\0late\0A=1\0\0"_ba),
         QStringList{u"/bin/app"_s},
         {{u"A"_s, u"1"_s}}},
        {"equals signs in values, empty values, entries without one",
         record(1, "app\0K=a=b\0E=\0NOEQUALS\0Q=\"quoted\" x\0\0"_ba),
         QStringList{u"app"_s},
         {{u"K"_s, u"a=b"_s}, {u"E"_s, QString()}, {u"Q"_s, u"\"quoted\" x"_s}}},
        {"the later of two equal names wins",
         record(1, "app\0N=1\0N=2\0\0"_ba),
         QStringList{u"app"_s},
         {{u"N"_s, u"2"_s}}},
        {"no padding after the executable",
         record(1, "app\0A=1\0\0"_ba, "/bin/app", 0),
         QStringList{u"app"_s},
         {{u"A"_s, u"1"_s}}},
        {"argc of zero reads the environment at once", record(0, "A=1\0\0"_ba), QStringList{}, {{u"A"_s, u"1"_s}}},
        {"a record ending after the executable", record(2, ""_ba), QStringList{}, {}},
        {"a truncated record keeps complete strings",
         record(2, "app\0one\0A=1\0B=tr"_ba),
         QStringList{u"app"_s, u"one"_s},
         {{u"A"_s, u"1"_s}}},
        {"an argument cut by the end is dropped", record(2, "app\0on"_ba), QStringList{u"app"_s}, {}},
        {"invalid UTF-8 becomes the replacement character",
         record(1, "a\xff\0V=\xfe\0\0"_ba),
         QStringList{u"a\uFFFD"_s},
         {{u"V"_s, u"\uFFFD"_s}}},
        {"four bytes are too short", QByteArray(4, '\x01'), std::nullopt, {}},
        {"nothing at all", QByteArray(), std::nullopt, {}},
    };
    for (const RecordCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto parsed = parseProcessRecord(testCase.data);
        // Ends the test on a mismatch, so the values below are not read from an empty optional.
        ASSERT_EQ(parsed.has_value(), testCase.args.has_value());
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->args, *testCase.args);
        EXPECT_EQ(parsed->env, testCase.env);
    }
}

TEST(ProcessInspection, GivesNoneForAProcessThatDoesNotExist) {
    // The number lies far above the process ids the kernel hands out.
    EXPECT_FALSE(processArgsAndEnv(0x7ffffff0).has_value());
}

} // namespace
