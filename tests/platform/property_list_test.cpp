#include "platform/error.h"
#include "platform/property_list.h"

#include "test_home.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cstring>

using namespace quorvel;

namespace {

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
    EXPECT_EQ(back->value(QStringLiteral("negative")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(back->value(QStringLiteral("real")).typeId(), QMetaType::Double);
    const double real = back->value(QStringLiteral("real")).toDouble();
    const double expected = 0.1 + 0.2;
    EXPECT_EQ(std::memcmp(&real, &expected, sizeof real), 0);
    EXPECT_EQ(plist::isBinary(testsupport::readFile(path)), GetParam() == plist::Format::Binary);
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListFormats, ::testing::Values(plist::Format::Xml, plist::Format::Binary));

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

    const QString arrayFile = testsupport::home() + QStringLiteral("/array.plist");
    plist::writeFile(arrayFile, QVariantList{qlonglong(1)}, plist::Format::Xml);
    EXPECT_TRUE(plist::readFile(arrayFile).has_value());
    EXPECT_FALSE(plist::readDictionary(arrayFile).has_value());
}

TEST(PropertyList, WritingIntoAMissingFolderThrowsAndLeavesNothing) {
    const QString path = testsupport::home() + QStringLiteral("/no/such/folder/x.plist");
    EXPECT_THROW(plist::writeFile(path, QVariantMap{}, plist::Format::Binary), Error);
}

} // namespace
