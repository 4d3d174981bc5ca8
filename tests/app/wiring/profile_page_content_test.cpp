#include "app/shell/window_router.h"
#include "app/wiring/profile_page_content.h"
#include "platform/prompter_hook.h"
#include "profiles/profile_store.h"
#include "windows/main/profile_actions/data_source_section.h"
#include "windows/main/removal/delete_source_section.h"
#include "windows/profile_page/profile_page_model.h"
#include "windows/profile_page/profile_page_services.h"
#include "windows/profile_page/profile_page_view.h"
#include "windows/setup/setup_section.h"

#include "fake_prompter.h"
#include "own_process.h"
#include "review.h"
#include "stored_profile.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// The page the main window shows, over the app's shared objects: the parts built apart reach it and its requests
// reach their controllers.
class ProfilePageContentTest : public ::testing::Test {
protected:
    void SetUp() override { PrompterHook::shared().install(&prompter); }
    void TearDown() override { PrompterHook::shared().install(nullptr); }

    testsupport::FakePrompter prompter;
    WindowRouter router;
};

TEST_F(ProfilePageContentTest, ThePageHoldsTheSectionsBuiltApartAndItsSummaryOpensTheSetupWindow) {
    if (testsupport::ranInOwnProcess())
        return;
    const Profile work = testsupport::addStoredProfile(ProfileStore::shared(), u"Work"_s);
    Profile copied = work;
    copied.importedFrom = QDir::homePath() + u"/Library/Application Support/Claude"_s;
    ProfileStore::shared().update(copied);
    QList<QUuid> setupOpened;
    router.setSetupContent([&setupOpened](std::optional<QUuid> profile) {
        setupOpened.append(profile.value_or(QUuid()));
        return std::make_unique<QWidget>();
    });

    std::unique_ptr<ProfilePageView> page = createProfilePage(
        work.id, [] {}, router, ProfilePageServices::system());
    // As wide as the main window's detail column at the window's default size, and tall enough for the whole form.
    page->resize(740, 2100);
    page->show();
    testsupport::saveForReview(page->grab().toImage(), u"profile-page-in-window.png"_s);

    auto* setup = page->findChild<SetupSection*>();
    ASSERT_NE(setup, nullptr);
    EXPECT_NE(page->findChild<DataSourceSection*>(), nullptr);
    EXPECT_NE(page->findChild<DeleteSourceSection*>(), nullptr);
    emit setup->openSetupRequested(work.id);
    EXPECT_EQ(setupOpened, QList<QUuid>{work.id});
}

TEST_F(ProfilePageContentTest, RemovingFromThePageAsksFirstThenRemovesAndLeavesThePage) {
    if (testsupport::ranInOwnProcess())
        return;
    const Profile work = testsupport::addStoredProfile(ProfileStore::shared(), u"Work"_s);
    const Profile home = testsupport::addStoredProfile(ProfileStore::shared(), u"Home"_s);
    ASSERT_TRUE(QDir().mkpath(work.desktopDir));
    int gone = 0;
    std::unique_ptr<ProfilePageView> page = createProfilePage(
        work.id, [&gone] { ++gone; }, router, ProfilePageServices::system());

    // Cancelled: nothing changes.
    prompter.answers = {-1};
    page->model().requestRemove();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(ProfileStore::shared().profiles().size(), 2);
    EXPECT_EQ(gone, 0);

    // "Remove from List Only": the buttons end with it and Cancel.
    prompter.answers = {int(prompter.asked.constFirst().buttons.size()) - 2};
    page->model().requestRemove();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone == 1; }, 5000));
    EXPECT_FALSE(ProfileStore::shared().profile(work.id).has_value());
    EXPECT_TRUE(ProfileStore::shared().profile(home.id).has_value());
    EXPECT_FALSE(page->model().confirmDelete());
    // Removed from the list only: the data stays where it was.
    EXPECT_TRUE(QDir(work.desktopDir).exists());
}

} // namespace
} // namespace quorvel
