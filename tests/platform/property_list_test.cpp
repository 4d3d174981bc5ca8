/*
 * Tests the property list reader and writer with trees written and read back, damaged or extreme
 * input, and files made by Python. Sound values must return with type and bits intact in both
 * formats. Damaged, oversized or too deeply nested input must give nothing, without a crash or a
 * hang, which small helpers provoke by building binary and XML lists by hand. The last test goes
 * through a read and a write as the app does them and lets Python compare each original value.
 */
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/preferences_domain.h"
#include "platform/property_list.h"

#include "hang_guard.h"
#include "test_home.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace quorvel;

namespace {

// One value per type, chosen to be easily damaged: text with characters XML must escape, 0.1 +
// 0.2, which differs from 0.3 in its last bits, and data starting with a NUL byte, hence the
// explicit length. The date has no fraction of a second because it must also pass through XML.
QVariantMap sampleTree() {
    return QVariantMap{
        {QStringLiteral("text"), QStringLiteral("Ünïcödé \"quoted\" <tag> & more")},
        {QStringLiteral("positive"), qlonglong(42)},
        {QStringLiteral("negative"), qlonglong(-7)},
        {QStringLiteral("big"), qlonglong(1) << 40},
        {QStringLiteral("real"), 0.1 + 0.2},
        {QStringLiteral("yes"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("date"), QDateTime(QDate(2024, 3, 5), QTime(6, 7, 8), Qt::UTC)},
        {QStringLiteral("data"), QByteArray("\x00\x01\xfe\xff", 4)},
        {QStringLiteral("array"), QVariantList{qlonglong(1), QStringLiteral("two"), QVariantMap{}}},
        {QStringLiteral("nested"), QVariantMap{{QStringLiteral("inner"), QVariantList{}}}},
    };
}

class PropertyListFormats : public ::testing::TestWithParam<plist::Format> {};

TEST_P(PropertyListFormats, EveryTypeRoundTripsThroughAFile) {
    const QString path = testsupport::home() + QStringLiteral("/sample.plist");
    plist::writeFile(path, sampleTree(), GetParam());

    const std::optional<QVariantMap> back = plist::readDictionary(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, sampleTree());
    // Types are checked separately because QVariant can compare numbers of different types as
    // equal.
    EXPECT_EQ(back->value(QStringLiteral("negative")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(back->value(QStringLiteral("real")).typeId(), QMetaType::Double);
    const double real = back->value(QStringLiteral("real")).toDouble();
    const double expected = 0.1 + 0.2;
    EXPECT_EQ(std::memcmp(&real, &expected, sizeof real), 0);
    EXPECT_EQ(plist::isBinary(testsupport::readFile(path)), GetParam() == plist::Format::Binary);
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListFormats, ::testing::Values(plist::Format::Xml, plist::Format::Binary));

// The second date lies 1.5 seconds before the reference date, so its stored number is negative
// with a fraction. Splitting such a number into seconds and a rest by cutting towards zero is
// where the sign is easily lost.
TEST(PropertyList, DatesBeforeTheReferenceDateKeepTheirFraction) {
    // Binary property lists keep fractions of a second; these lie before 1 January 2001.
    const QList<QDateTime> dates{
        QDateTime(QDate(1999, 6, 1), QTime(12, 0, 0, 250), Qt::UTC),
        QDateTime(QDate(2000, 12, 31), QTime(23, 59, 58, 500), Qt::UTC),
    };
    for (const QDateTime& date : dates) {
        const std::optional<QVariant> back = plist::parse(plist::serialize(date, plist::Format::Binary));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->toDateTime(), date) << date.toString(Qt::ISODateWithMs).toStdString();
    }
}

TEST(PropertyList, UnreadableInputGivesNothing) {
    EXPECT_FALSE(plist::parse(QByteArray()).has_value());
    EXPECT_FALSE(plist::parse(QByteArrayLiteral("not a property list")).has_value());
    EXPECT_FALSE(plist::parse(QByteArrayLiteral("bplist00 truncated")).has_value());
    EXPECT_FALSE(plist::readFile(testsupport::home() + QStringLiteral("/missing.plist")).has_value());

    // An array is a sound property list, so readFile accepts it while readDictionary gives
    // nothing.
    const QString arrayFile = testsupport::home() + QStringLiteral("/array.plist");
    plist::writeFile(arrayFile, QVariantList{qlonglong(1)}, plist::Format::Xml);
    EXPECT_TRUE(plist::readFile(arrayFile).has_value());
    EXPECT_FALSE(plist::readDictionary(arrayFile).has_value());

    // An Info.plist far larger than any real one, sound as it may be, is skipped like an unreadable one.
    const QString huge = testsupport::home() + QStringLiteral("/Huge.app/Contents/Info.plist");
    // The padding alone is as long as the read limit, so with the markup around it the file is
    // certain to exceed it.
    const QVariantMap padded{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.huge")},
                             {QStringLiteral("Padding"), QString(files::readLimit::propertyList, u'x')}};
    testsupport::makeFolder(testsupport::home() + QStringLiteral("/Huge.app/Contents"));
    plist::writeFile(huge, padded, plist::Format::Xml);
    EXPECT_FALSE(plist::readDictionary(huge).has_value());
}

// A binary list built by hand: the objects in order, two-byte references and offsets, the given top object.
QByteArray binaryList(const QList<QByteArray>& objects, quint16 top = 0) {
    // The eight header bytes come first, so the first object starts at offset 8. Each offset is
    // noted before its object is appended, high byte first. Two-byte offsets keep these lists
    // below 64 KiB.
    QByteArray list("bplist00");
    QByteArray table;
    for (const QByteArray& object : objects) {
        table.append(char(list.size() >> 8)).append(char(list.size() & 0xFF));
        list.append(object);
    }
    const qsizetype tableStart = list.size();
    list.append(table);
    // The last 32 bytes describe the list: the sizes of an offset and of a reference, then three
    // big-endian numbers of eight bytes for the object count, the top object and the start of the
    // offset table. Only the two low bytes of each number are filled in.
    QByteArray trailer(32, '\0');
    trailer[6] = 2;
    trailer[7] = 2;
    trailer[15] = char(objects.size() & 0xFF);
    trailer[14] = char(objects.size() >> 8);
    trailer[23] = char(top & 0xFF);
    trailer[22] = char(top >> 8);
    trailer[31] = char(tableStart & 0xFF);
    trailer[30] = char(tableStart >> 8);
    return list + trailer;
}

// References are two bytes, high byte first, to match the reference size binaryList puts in the
// trailer.
QByteArray ref(quint16 index) {
    return QByteArray(1, char(index >> 8)) + char(index & 0xFF);
}

// The low four bits of the marker hold the length, so "key" starts with 0x53. This works up to 14
// characters, since 0x5F announces that a separate length follows.
QByteArray asciiString(const QByteArray& text) {
    return char(0x50 | text.size()) + text;
}

// Arrays of one element, each holding the next, down to a true.
QList<QByteArray> nestedArrays(int depth) {
    // 0xA1 is an array with one element. Object i refers to object i + 1, so a depth of 1000 makes
    // 1001 objects, the last being the true that 0x09 stands for.
    QList<QByteArray> objects;
    for (int i = 0; i < depth; ++i)
        objects.append(char(0xA1) + ref(quint16(i + 1)));
    objects.append(QByteArray(1, char(0x09)));
    return objects;
}

TEST(PropertyList, ADamagedBinaryListIsUnreadableAndNeverCrashes) {
    // A damaged Dock list whose dictionary key holds NUL bytes; libplist 2.2 aborts when it is walked.
    const QByteArray abortingDockList = QByteArray::fromBase64(
        "YnBsaXN0MDDWAQIDBAUGBwgJChwdZS1pZGVudGlmaWVyWWZpbGVwZXJzaXN0ZW50LWFwcHNRclF0QgABM0HB3gxAAAAAE6H////////"
        "9oQvTDA0O"
        "DxAbVEdVSURZdGlsZS1kaXRhWXRhbGUtdHlwZREwOdMREhMUFRpfEBFidW5kbGUtaWRlbnRpZmllcllmaWxlLWRhdGFaZmlsZS1sYWJlbFVjb2"
        "0u"
        "eNIWFxgZXF9DRlVSTFN0cmluZ18QEF9DRgAAABOh/////////"
        "aELECBmaWxlOi8vL0FwcGxpY2F0aW9ucy9DbGF1ZGUuZXAvcBAPVkNsYXVkZVlm"
        "aWxlLXRpbGUjP/"
        "gAAAAAAAAJAAgAFQAXABkAIwA1ADcAOQA8AEUATgBQAFcAXABmAHAAcwB6AI4AuACjAKMAqQCuALsAzgDzAPoBBAENAAAAAAAA"
        "QQIBAAAAAAAAAB4AAAAAAAAAAAAAAAAAAAEO");
    // Decoding base64 skips characters it does not know, so a mistyped literal would pass
    // unnoticed without this check on the size.
    ASSERT_EQ(abortingDockList.size(), 363);

    // Arrays of two references to the same next array: a small file that expands to 2^40 nodes.
    QList<QByteArray> doubling;
    // 0xA2 is an array with two elements. Only 41 objects are stored, but a reader that follows
    // both references at each level doubles its work 40 times.
    for (int i = 0; i < 40; ++i)
        doubling.append(char(0xA2) + ref(quint16(i + 1)) + ref(quint16(i + 1)));
    doubling.append(QByteArray(1, char(0x09)));

    // A dictionary with one pair: object 1 is the key, object 2 the value. Some damaged lists
    // below are this one with a single change, and it must itself parse at the end, which shows
    // that the hand-built layout is right.
    const QByteArray sound = binaryList({char(0xD1) + ref(1) + ref(2), asciiString("key"), QByteArray(1, char(0x09))});
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"the aborting Dock list", abortingDockList},
        {"key with a NUL byte",
         binaryList({char(0xD1) + ref(1) + ref(2), asciiString(QByteArray("a\0b", 3)), QByteArray(1, char(0x09))})},
        {"key that is not a string", binaryList({char(0xD1) + ref(1) + ref(1), QByteArray(1, char(0x09))})},
        {"array holding itself", binaryList({char(0xA1) + ref(0)})},
        {"reference past the last object", binaryList({char(0xA1) + ref(7)})},
        {"top object past the last", binaryList({QByteArray(1, char(0x09))}, 3)},
        {"string longer than the file", binaryList({char(0x5F) + QByteArray("\x11\x01\x00", 3) + "abc"})},
        {"unknown object type", binaryList({QByteArray(1, char(0x70))})},
        {"nested a thousand deep", binaryList(nestedArrays(1000))},
        {"expanding to 2^40 nodes", binaryList(doubling)},
        {"trailer cut off", sound.left(sound.size() - 1)},
        {"offset pointing into the offset table",
         [&] {
             // The objects start at 8, 13 and 17 and the table at 18. The byte just before the
             // 32-byte trailer is the low half of the last offset, so 17 becomes 20, inside the
             // table.
             QByteArray data = sound;
             // The last object's offset: the table itself starts at byte 18.
             data[data.size() - 32 - 1] = char(20);
             return data;
         }()},
    };
    for (const auto& c : cases) {
        // The bytes are tried both directly and from a file, since callers use either way in.
        EXPECT_FALSE(plist::parse(c.data).has_value()) << c.name;
        const QString path = testsupport::home() + QStringLiteral("/damaged.plist");
        testsupport::writeFile(path, c.data);
        EXPECT_FALSE(plist::readDictionary(path).has_value()) << c.name;
    }

    EXPECT_EQ(plist::parse(sound), QVariant(QVariantMap{{QStringLiteral("key"), true}}));
    // A hundred levels are still read where a thousand are refused, so the limit does not hit
    // moderate nesting.
    EXPECT_EQ(plist::parse(binaryList(nestedArrays(100))).has_value(), true);
}

QByteArray xmlList(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" +
           body + "</plist>\n";
}

QByteArray repeated(const QByteArray& piece, int times) {
    return piece.repeated(times);
}

TEST(PropertyList, ADeeplyNestedXmlListIsUnreadableAndNeverCrashes) {
    // Plain depth comes first, then closing tags placed where they close nothing, as in comments,
    // attributes and CDATA. A count that took those for real would see the depth fall back after
    // each array and let a thousand levels through. The last case has 513 balanced levels, one
    // more than is accepted.
    const struct {
        const char* name;
        QByteArray data;
    } deep[] = {
        {"arrays a hundred thousand deep",
         xmlList(repeated("<array>", 100000) + "<true/>" + repeated("</array>", 100000))},
        {"dictionaries a hundred thousand deep",
         xmlList(repeated("<dict><key>k</key>", 100000) + "<true/>" + repeated("</dict>", 100000))},
        {"arrays a million deep, never closed", xmlList(repeated("<array>\n", 1000000))},
        {"closing tags hidden in comments",
         xmlList(repeated("<array><!-- </array> -->", 1000) + repeated("</array>", 1000))},
        {"closing tags hidden in a quoted attribute",
         xmlList(repeated("<array a=\"</array>\">", 1000) + repeated("</array>", 1000))},
        {"closing tags hidden in a processing instruction",
         xmlList(repeated("<array><?x \"?>\" </array> ?>", 1000) + repeated("</array>", 1000))},
        {"closing tags hidden in CDATA of a string",
         xmlList(repeated("<array><string><![CDATA[</array>]]></string>", 1000) + repeated("</array>", 1000))},
        {"one level past the limit", xmlList(repeated("<array>", 513) + repeated("</array>", 513))},
    };
    for (const auto& c : deep) {
        EXPECT_FALSE(plist::parse(c.data).has_value()) << c.name;
        const QString path = testsupport::home() + QStringLiteral("/Info.plist");
        testsupport::writeFile(path, c.data);
        EXPECT_FALSE(plist::readFile(path).has_value()) << c.name;
    }

    // Wraps a true in 512 lists from the inside out, the same tree as the XML below, so the
    // deepest accepted nesting is also read correctly.
    QVariant innermost = true;
    for (int i = 0; i < 512; ++i)
        innermost = QVariantList{innermost};
    EXPECT_EQ(plist::parse(xmlList(repeated("<array>", 512) + "<true/>" + repeated("</array>", 512))), innermost);
    // Guards against refusing too much: the <array> in the comment opens nothing, and <dict> in
    // CDATA and as entities is plain text, giving "<dict> and <dict>".
    const QByteArray everyConstruct = xmlList("<!-- a comment with <array> inside --><dict><key>a</key><array/>"
                                              "<key>b</key><string><![CDATA[<dict>]]> and &lt;dict&gt;</string>"
                                              "<key>c</key><dict/></dict>");
    EXPECT_EQ(plist::parse(everyConstruct),
              QVariant(QVariantMap{{QStringLiteral("a"), QVariantList{}},
                                   {QStringLiteral("b"), QStringLiteral("<dict> and <dict>")},
                                   {QStringLiteral("c"), QVariantMap{}}}));
}

// The reader of the text takes a NUL byte as a byte like any other, and a tag's name up to its first NUL.
TEST(PropertyList, NulBytesInAnXmlListNeverHoldUpTheReadNorHideItsDepth) {
    // Built by count, because a string literal turned into a QByteArray would end at its first
    // NUL.
    const QByteArray nul(1, '\0');
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const QByteArray dict = "<plist version=\"1.0\">\n<dict/>\n</plist>\n";
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"in the document type", declaration + "<!DOCTYPE plist " + nul + ">\n" + dict},
        {"right after DOCTYPE", declaration + "<!DOCTYPE" + nul + "plist>\n" + dict},
        {"in the document type's own definitions", declaration + "<!DOCTYPE plist [" + nul + "]>\n" + dict},
        {"in a quoted part of the document type", declaration + "<!DOCTYPE plist \"" + nul + "\">\n" + dict},
        {"in a processing instruction", "<?xml" + nul + "?>\n" + dict},
        {"in a comment", declaration + "<!--" + nul + "-->" + dict},
        {"in a tag's name", xmlList("<di" + nul + "ct/>")},
        {"in a tag's attributes", xmlList("<dict a=\"" + nul + "\" " + nul + ">" + "</dict>")},
        {"in a string", xmlList("<dict><key>a</key><string>x" + nul + "y</string></dict>")},
        {"in a closing tag", xmlList("<dict></dict" + nul + ">")},
        {"after an opening bracket", xmlList("<" + nul + "dict/>")},
        {"at the end", xmlList("<dict/>") + nul},
        {"nothing else", QByteArray(90, '\0')},
    };
    for (const auto& c : cases) {
        // Only the ending is checked here, not what parse makes of the text. The work has its own
        // copy of the data.
        EXPECT_TRUE(testsupport::endsWithin(std::chrono::milliseconds(testsupport::hangDeadlineMs), [data = c.data] {
            plist::parse(data);
        })) << c.name;
    }

    // Up to the NUL each tag's name is "array", so these are a million nested arrays. A check that
    // took the whole "array", NUL and "x" for the name would not count them.
    const QByteArray deep = xmlList(repeated("<array" + nul + "x>", 1000000) + "<true/>");
    // Owned jointly with the lambda, so the result outlives whichever side finishes first.
    const auto parsed = std::make_shared<std::optional<QVariant>>();
    ASSERT_TRUE(testsupport::endsWithin(std::chrono::milliseconds(testsupport::hangDeadlineMs),
                                        [deep, parsed] { *parsed = plist::parse(deep); }));
    EXPECT_FALSE(parsed->has_value());
}

TEST(PropertyList, WritingIntoAMissingFolderThrowsAndLeavesNothing) {
    const QString path = testsupport::home() + QStringLiteral("/no/such/folder/x.plist");
    // The missing folder is not created on the way; the caller hears of it through an Error.
    EXPECT_THROW(plist::writeFile(path, QVariantMap{}, plist::Format::Binary), Error);
}

// Python's plistlib is the second reader: it writes the fixture and compares every key of the list before and after.
QString runPython(const QString& script, const QStringList& arguments) {
    // Gives what the script printed, or a text starting with "python failed: ". That text is never
    // empty and so cannot pass for the silent success expected of the writing script.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    if (!python.waitForFinished(testsupport::hangDeadlineMs) || python.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// Values at the edges: integers beyond the signed 64-bit range, the lowest signed one, and dates
// far from the present. Fractions of a second and NUL characters are added for binary only, as XML
// lists have no room for them. Seven keys are common to both formats.
const char* const valuesScript = R"(
import datetime, plistlib, sys
values = {
    'unsigned max': 2**64 - 1,
    'unsigned just above signed': 2**63,
    'signed min': -2**63,
    'minus one': -1,
    'before 1933': datetime.datetime(1900, 1, 1, 0, 0, 0),
    'after 2069': datetime.datetime(2100, 5, 6, 7, 8, 9),
    'nested': [{'deep': 2**64 - 2, 'when': datetime.datetime(1850, 7, 4, 12, 0, 0)}],
}
if sys.argv[2] == 'binary':
    values['with microseconds'] = datetime.datetime(2024, 3, 5, 6, 7, 8, 123456)
    values['before 1933 with microseconds'] = datetime.datetime(1900, 1, 1, 0, 0, 0, 654321)
    values['unicode with NUL'] = '\u00e9\x00x'
    values['text with NUL'] = 'a\x00b'
    values['long text with NULs'] = 'x\x00' * 40
with open(sys.argv[1], 'wb') as f:
    plistlib.dump(values, f, fmt=plistlib.FMT_BINARY if sys.argv[2] == 'binary' else plistlib.FMT_XML)
)";

// Walks the keys of the original only, so the key added by the test is not reported. Types are
// compared as well, because Python takes 1, 1.0 and True for equal.
const char* const compareScript = R"(
import plistlib, sys
before = plistlib.load(open(sys.argv[1], 'rb'))
after = plistlib.load(open(sys.argv[2], 'rb'))
for key in sorted(before):
    same = key in after and before[key] == after[key] and type(before[key]) == type(after[key])
    print(key + ': ' + ('same' if same else 'was %r, now %r' % (before[key], after.get(key))))
)";

// The Dock's preferences are binary and rewritten whole for every pin; an app's Info.plist is XML and rewritten in
// every copy. Neither may change a value the app does not touch.
TEST(PropertyList, ValuesTheAppDoesNotChangeSurviveAReadAndWriteExactly) {
    const struct {
        const char* name;
        plist::Format format;
    } cases[]{{"binary", plist::Format::Binary}, {"xml", plist::Format::Xml}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = testsupport::makeFolder(testsupport::home() + QStringLiteral("/Preferences ") +
                                                       QString::fromLatin1(c.name));
        const QString path = folder + QStringLiteral("/com.apple.dock.plist");
        const QString original = folder + QStringLiteral("/original.plist");
        // The script prints nothing when it succeeds, hence the empty string. Its file stays
        // untouched as the reference, and only the copy is rewritten.
        ASSERT_EQ(runPython(QString::fromLatin1(valuesScript), {original, QString::fromLatin1(c.name)}), QString());
        ASSERT_TRUE(QFile::copy(original, path));

        if (c.format == plist::Format::Binary) {
            // Binary goes through PreferencesDomain, which finds the copy from the domain's name
            // and the folder; XML is read, changed and written by hand.
            PreferencesDomain dock(QStringLiteral("com.apple.dock"), folder);
            dock.setValue(QStringLiteral("persistent-apps"), QVariantList{});
        } else {
            QVariantMap info = plist::readDictionary(path).value();
            info.insert(QStringLiteral("persistent-apps"), QVariantList{});
            plist::writeFile(path, info, c.format);
        }

        const QStringList lines = runPython(QString::fromLatin1(compareScript), {original, path}).split(u'\n');
        // Seven is the number of keys both formats share. The check keeps a comparison that
        // printed too little from passing the loop below.
        EXPECT_GE(lines.size(), 7) << lines.join(u'\n').toStdString();
        for (const QString& line : lines)
            EXPECT_TRUE(line.endsWith(QStringLiteral(": same"))) << line.toStdString();
        EXPECT_EQ(plist::isBinary(testsupport::readFile(path)), c.format == plist::Format::Binary);
    }
}

} // namespace
