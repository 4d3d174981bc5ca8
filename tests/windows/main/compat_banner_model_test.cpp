/*
 * Checks when the banner about the installed Claude version appears, what it says and how long a
 * dismissal lasts. The tests set installedClaude, which the model reads through a callback, and
 * compare the banner's key: a kind and a version joined by a dash, such as older-5.1200.0. A
 * dismissed key goes into the fixture's defaults, so a second model from makeModel sees it as a
 * new window would. A version that changes while a model lives is noticed when the fake timer
 * fires.
 */
#include "windows/main/banner/compat_banner_model.h"

#include "window_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

class CompatBannerModelTest : public testsupport::WindowFixture {
protected:
    // The callback reads installedClaude when it is called, not when the model is made, so a test
    // can change the version under a living model. It captures the fixture, so the model must not
    // outlive the test.
    std::unique_ptr<CompatBannerModel> makeModel() {
        return std::make_unique<CompatBannerModel>(
            CompatBannerModel::Services{defaults, timers, desktop, [this] { return installedClaude; }});
    }
    // No banner becomes nullopt, so a case can expect a key or nothing with one comparison.
    std::optional<QString> shownKey(const CompatBannerModel& model) {
        const auto banner = model.banner();
        return banner ? std::optional<QString>(banner->key) : std::nullopt;
    }
};

TEST_F(CompatBannerModelTest, StatusAgainstTheTestedVersion) {
    struct Case {
        std::optional<QString> installed;
        std::optional<QString> key;
    };
    // The tested version is 5.1231.2. Against it, 5.1231.2.1 has a fourth piece of 1 where the
    // tested one counts 0, so it is newer, while 5.1231.2.0 is equal and shows nothing. No
    // installed version shows nothing either.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {u"5.1231.2"_s, std::nullopt},
        {u"5.1231.2.1"_s, u"newer-5.1231.2.1"_s},
        {u"5.1231"_s, u"older-5.1231"_s},       // the missing piece counts 0
        {u"5.1231.10"_s, u"newer-5.1231.10"_s}, // pieces compare as numbers
        {u"4.9999.99"_s, u"older-4.9999.99"_s},
        {u"5.1231.2.0"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        installedClaude = c.installed;
        EXPECT_EQ(shownKey(*makeModel()), c.key) << c.installed.value_or(u"none"_s).toStdString();
    }
    EXPECT_FALSE(defaults.contains(CompatBannerModel::dismissedKey)) << "looking stores nothing";
}

TEST_F(CompatBannerModelTest, TextsAndButtonsFollowTheKind) {
    // The texts are built from the key alone: no model and no installed version is needed.
    const auto older = CompatBannerModel::Banner::forKey(u"older-5.1200.0"_s);
    EXPECT_TRUE(older.older);
    EXPECT_EQ(older.title, u"Claude 5.1200.0 is older than Quorvel supports"_s);
    EXPECT_TRUE(older.body.contains(u"(https://claude.ai/download)"_s));
    EXPECT_EQ(older.footer, u"Quorvel has been tested with Claude up to 5.1231.2."_s);
    // This key holds two dashes. Split at the last one, the version would be just "beta".
    const auto newer = CompatBannerModel::Banner::forKey(u"newer-6.0.0-beta"_s);
    EXPECT_FALSE(newer.older);
    EXPECT_EQ(newer.version, u"6.0.0-beta"_s) << "the version is everything after the first dash";
    EXPECT_EQ(newer.title, u"Claude 6.0.0-beta isn't verified with this Quorvel yet"_s);
    EXPECT_EQ(newer.footer, older.footer);
}

// Only the last dismissed key is kept: it hides that version's banner, also for a new window, and any other
// version brings the banner back.
TEST_F(CompatBannerModelTest, DismissalIsKeptPerVersion) {
    installedClaude = u"5.1300.0"_s;
    auto model = makeModel();
    QSignalSpy changed(model.get(), &CompatBannerModel::bannerChanged);
    model->dismiss(u"newer-5.1300.0"_s);
    EXPECT_EQ(model->banner(), std::nullopt);
    EXPECT_EQ(defaults.value(CompatBannerModel::dismissedKey).toString(), u"newer-5.1300.0"_s);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(makeModel()->banner(), std::nullopt);

    // Claude updates while the window is open: the next tick, 30 s later, shows the new version's banner.
    installedClaude = u"5.1301.0"_s;
    EXPECT_EQ(timers.intervals().constLast(), 30);
    ASSERT_TRUE(timers.fireLatest());
    EXPECT_EQ(shownKey(*model), u"newer-5.1301.0"_s);
    // One signal came from the dismissal and one from the tick that found 5.1301.0.
    EXPECT_EQ(changed.count(), 2);

    // This key replaces newer-5.1300.0 in the defaults, as only one is kept.
    model->dismiss(u"newer-5.1301.0"_s);
    installedClaude = u"5.1200.0"_s;
    ASSERT_TRUE(timers.fireLatest());
    EXPECT_EQ(shownKey(*model), u"older-5.1200.0"_s);
    model->dismiss(u"older-5.1200.0"_s);
    installedClaude = u"5.1100.0"_s;
    ASSERT_TRUE(timers.fireLatest());
    EXPECT_EQ(shownKey(*model), u"older-5.1100.0"_s) << "a further downgrade shows the banner again";

    // The tested version installed: the banner goes, and the timer keeps ticking.
    installedClaude = u"5.1231.2"_s;
    ASSERT_TRUE(timers.fireLatest());
    EXPECT_EQ(model->banner(), std::nullopt);
    EXPECT_EQ(timers.pending(), 1);
    // The banner for 5.1100.0 was never dismissed, so the key stored before it is still there.
    // Returning to the tested version does not clear it.
    EXPECT_EQ(defaults.value(CompatBannerModel::dismissedKey).toString(), u"older-5.1200.0"_s);
}

TEST_F(CompatBannerModelTest, GetTheLatestOpensTheDownloadPageAndKeepsTheBanner) {
    installedClaude = u"5.1000.0"_s;
    auto model = makeModel();
    model->openDownloadPage();
    // Comparing the whole list also proves that the page is opened just once.
    EXPECT_EQ(desktop.calls, QStringList{u"url https://claude.ai/download"_s});
    EXPECT_EQ(shownKey(*model), u"older-5.1000.0"_s);
}

} // namespace
} // namespace quorvel
