/*
 * Checks how version texts are split and compared, and how the installed app's version is rated
 * against the tested one. Compat's results depend on the same rules: a version such as
 * "5.1231.2+27" is a short version and a build joined by "+". The last test puts app bundles into
 * the test home one after another and reads the status after each change.
 */
#include "fixture_app.h"
#include "test_home.h"

#include "runtime/claude/compat.h"
#include "runtime/claude/versions.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

// Empty pieces between separators vanish, so "..7..8 9" gives 7, 8, 9. A piece that counts as
// numeric but cannot be read keeps its place as 0. That covers a number too large for 64 bits and
// digits outside ASCII, so the components after it do not shift.
TEST(Versions, SplitsAtEveryNonNumericCharacter) {
    const QList<std::pair<QString, QList<qint64>>> cases{
        {QStringLiteral("5.1231.2+27"), {5, 1231, 2, 27}},
        {QString(), {}},
        {QStringLiteral("1.0-beta2"), {1, 0, 2}},
        {QStringLiteral("..7..8 9"), {7, 8, 9}},
        {QStringLiteral("2.99999999999999999999"), {2, 0}},
        {QStringLiteral("1.٣.4"), {1, 0, 4}},
        {QStringLiteral("v2.𝟙.1"), {2, 0, 1}},
    };
    for (const auto& [text, components] : cases)
        EXPECT_EQ(versionComponents(text), components) << text.toStdString();
}

// Components compare as numbers, so 10 beats 9, and missing ones count as 0. Thus "5.1231.2"
// equals "5.1231.2.0", and the build is merely one more component: +27 is above no build, while +0
// is equal to it.
TEST(Versions, ComparesComponentByComponent) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const QList<Case> cases{
        {"1.10", "1.9", 1},
        {"5.1231.2", "5.1231.2.0", 0},
        {"1.0-beta2", "1.0.2", 0},
        {"", "0", 0},
        {"abc", "0.0.0", 0},
        {"5.1230", "5.1231.2", -1},
        {"5.1231.2+27", "5.1231.2+26", 1},
        {"5.1231.2+27", "5.1231.2", 1},
        {"5.1231.2+0", "5.1231.2", 0},
        {"5.1231.2+3", "5.1231.2+12", -1},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(compareVersions(QString::fromUtf8(testCase.a), QString::fromUtf8(testCase.b)), testCase.expected)
            << testCase.a << " vs " << testCase.b;
        // Swapping the two sides must flip the sign, which also keeps the result to -1, 0 or 1.
        EXPECT_EQ(compareVersions(QString::fromUtf8(testCase.b), QString::fromUtf8(testCase.a)), -testCase.expected);
    }
}

TEST(Compat, StatusAgainstTheTestedVersion) {
    using Status = Compat::Status;
    EXPECT_EQ(Compat::testedVersion, QStringLiteral("5.1231.2"));
    // With no app installed there is nothing to warn about, so the status is ok. "5.1232" is newer
    // although it has fewer components, because the second one already decides.
    const QList<std::pair<std::optional<QString>, Status>> cases{
        {std::nullopt, Status::ok()},
        {QStringLiteral("5.1231.2"), Status::ok()},
        {QStringLiteral("5.1231.2.0"), Status::ok()},
        {QStringLiteral("5.1231.1"), Status::older(QStringLiteral("5.1231.1"))},
        {QStringLiteral("5.1232"), Status::newer(QStringLiteral("5.1232"))},
        {QStringLiteral("6"), Status::newer(QStringLiteral("6"))},
    };
    for (const auto& [installed, status] : cases)
        EXPECT_TRUE(Compat::statusFor(installed) == status) << installed.value_or(QStringLiteral("none")).toStdString();
    // Equality covers both the kind of status and the version it carries.
    EXPECT_FALSE(Status::older(QStringLiteral("1")) == Status::older(QStringLiteral("2")));
    EXPECT_FALSE(Status::older(QStringLiteral("1")) == Status::newer(QStringLiteral("1")));
}

TEST(Compat, ShortVersionAndDisplayOfAnAppVersion) {
    // The text is cut at the first "+" that has something before it, so "5.1+27+3" has the build
    // "27+3", while "+27" has 27 as its short version. The display leaves the build out when it is
    // empty, 0 or the same as the short version.
    const QList<std::tuple<QString, std::optional<QString>, std::optional<QString>>> cases{
        {QStringLiteral("5.1231.2+27"), QStringLiteral("5.1231.2"), QStringLiteral("5.1231.2 (build 27)")},
        {QStringLiteral("5.1231.2+0"), QStringLiteral("5.1231.2"), QStringLiteral("5.1231.2")},
        {QStringLiteral("5.1231.2+5.1231.2"), QStringLiteral("5.1231.2"), QStringLiteral("5.1231.2")},
        {QStringLiteral("5.1+27+3"), QStringLiteral("5.1"), QStringLiteral("5.1 (build 27+3)")},
        {QStringLiteral("+27"), QStringLiteral("27"), QStringLiteral("27")},
        {QStringLiteral("5.1+"), QStringLiteral("5.1"), QStringLiteral("5.1")},
        {QStringLiteral("+"), std::nullopt, std::nullopt},
    };
    for (const auto& [appVersion, shortVersion, display] : cases) {
        EXPECT_EQ(Compat::shortVersion(appVersion), shortVersion) << appVersion.toStdString();
        EXPECT_EQ(Compat::displayVersion(appVersion), display) << appVersion.toStdString();
    }
}

TEST(Compat, ReadsTheInstalledClaude) {
    // The test home holds no app yet, so this also relies on no other folder supplying one.
    EXPECT_EQ(Compat::installedVersion(), std::nullopt);
    EXPECT_TRUE(Compat::status() == Compat::Status::ok());

    const QString applications = home() + QStringLiteral("/Applications");
    // The bundles below go to this same place, so each expectation depends on the version being
    // read again from disk.
    makeFixtureApp(applications, {.shortVersion = QStringLiteral("5.1232"), .build = QStringLiteral("27")});
    EXPECT_EQ(Compat::installedVersion(), QStringLiteral("5.1232"));
    EXPECT_EQ(Compat::installedDisplay(), QStringLiteral("5.1232 (build 27)"));
    EXPECT_TRUE(Compat::status() == Compat::Status::newer(QStringLiteral("5.1232")));

    // Without a build the app version ends in "+0", which the display leaves out.
    makeFixtureApp(applications, {.shortVersion = QStringLiteral("5.1231.1"), .build = std::nullopt});
    EXPECT_EQ(Compat::installedDisplay(), QStringLiteral("5.1231.1"));
    EXPECT_TRUE(Compat::status() == Compat::Status::older(QStringLiteral("5.1231.1")));

    // A short version stored as a number is no version at all.
    makeFixtureApp(applications, {.extraInfo = {{QStringLiteral("CFBundleShortVersionString"), 5}}});
    EXPECT_EQ(Compat::installedVersion(), std::nullopt);
    EXPECT_EQ(Compat::installedDisplay(), std::nullopt);
    // An unreadable version is rated like a missing app, not as an older one.
    EXPECT_TRUE(Compat::status() == Compat::Status::ok());
}

} // namespace
