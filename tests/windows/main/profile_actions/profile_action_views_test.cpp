/*
 * Drives the data source section the way a user would and reads the result back from its child
 * widgets, which are found by object name. The section is built on a DataSourceActions whose
 * questions, engine and folder panel are played by fakes, so nothing opens or blocks. One test
 * follows the label, the button and the menu as the shown profile changes; the other measures the
 * painted pixels of the button.
 */
#include "windows/main/profile_actions/data_source_actions.h"
#include "windows/main/profile_actions/data_source_section.h"

#include "data_fixture.h"
#include "fake_engine_access.h"
#include "fake_prompter.h"
#include "ink.h"
#include "review.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::home;

namespace {

class ProfileActionViewsTest : public testsupport::DataFixture {
protected:
    CopyRunner runner{progress};
    // Has to stay below runner: members are built in the order of their declaration, and data is
    // built from runner.
    ProfileData data{store, runner, clock};
    testsupport::FakeEngineAccess engine;
    testsupport::FakePrompter prompter;
    Profile work = addProfile(u"Work"_s, u"work"_s);
    // A member called home would hide the home() function inside the tests.
    Profile home2 = addProfile(u"Home"_s, u"home"_s);

    static QStringList titles(const QMenu& menu) {
        QStringList result;
        for (const QAction* action : menu.actions())
            result.append(action->text());
        return result;
    }
};

TEST_F(ProfileActionViewsTest, TheDataSourceSectionFollowsTheProfileAndConfirmsTheChoice) {
    const QString appSupport = home() + u"/Library/Application Support"_s;
    makeCandidate(u"Team"_s, appSupport + u"/Claude-Team"_s, home() + u"/.claude-team"_s);
    // The folder panel is always cancelled, and the last callback reports done at once, so no step
    // has to be waited for.
    DataSourceActions actions(
        store, data, progress, engine, prompter, [](const QString&) { return std::nullopt; },
        [](const Profile&, std::function<void()> done) { done(); });
    DataSourceSection section(actions, store);
    auto* copiedFrom = section.findChild<QLabel*>(u"copiedFrom"_s);
    auto* replace = section.findChild<QToolButton*>(u"replaceData"_s);
    ASSERT_TRUE(copiedFrom && replace);

    section.showProfile(work.id, false);
    // isHidden and not isVisible: the section is never shown here, so isVisible would be false for
    // its children in either state.
    EXPECT_TRUE(copiedFrom->parentWidget()->isHidden());
    EXPECT_TRUE(replace->isEnabled());

    work.importedFrom = appSupport + u"/Claude-Team"_s;
    // work is the test's own copy and showProfile gets only the id, so the change has to reach the
    // store first.
    store.update(work);
    section.showProfile(work.id, true);
    EXPECT_FALSE(copiedFrom->parentWidget()->isHidden());
    EXPECT_EQ(copiedFrom->text(), u"~/Library/Application Support/Claude-Team"_s);
    EXPECT_FALSE(replace->isEnabled());
    section.resize(420, section.sizeHint().height());
    testsupport::grabForReview(section, u"data-source-section.png"_s);

    section.showProfile(work.id, false);
    // Stands in for opening the menu, so that its titles are read after the section has reacted to
    // the signal.
    emit replace->menu()->aboutToShow();
    EXPECT_EQ(titles(*replace->menu()), QStringList{u"Team (original source)"_s});
    prompter.answers = {1};
    replace->menu()->actions().first()->trigger();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].message, u"Replace “Work” data with “Team”?"_s);
    EXPECT_FALSE(progress.isCopying());
}

// The button's menu arrow stands beside the end of its title, not below the line the title sits on.
TEST_F(ProfileActionViewsTest, TheReplaceButtonsArrowSitsOnTheLineOfItsTitle) {
    DataSourceActions actions(
        store, data, progress, engine, prompter, [](const QString&) { return std::nullopt; },
        [](const Profile&, std::function<void()> done) { done(); });
    DataSourceSection section(actions, store);
    section.showProfile(work.id, false);
    section.resize(420, section.sizeHint().height());
    section.show();
    auto* replace = section.findChild<QToolButton*>(u"replaceData"_s);
    ASSERT_NE(replace, nullptr);
    // Inside the frame, whose lines would join every column into one run of ink.
    const QImage image = replace->grab().toImage().copy(replace->rect().adjusted(2, 2, -2, -2));
    testsupport::saveForReview(image.scaled(image.size() * 4), u"data-source-replace-button-magnified.png"_s);

    // The title ends in "…", whose dots sit on its baseline; the arrow is the last run of ink.
    const QList<std::pair<int, int>> runs = testsupport::inkColumnRuns(image);
    // Guards the index size - 2 below. With nine runs, run 8 is the arrow and run 7 the end of the
    // title, so the title spans the columns from run 0 to run 7.
    ASSERT_GE(runs.size(), 3);
    const auto [titleTop, titleBottom] = testsupport::inkRows(image, runs.first().first, runs[runs.size() - 2].second);
    const int baseline = testsupport::inkRows(image, runs[runs.size() - 2].first, runs[runs.size() - 2].second).second;
    const auto [arrowTop, arrowBottom] = testsupport::inkRows(image, runs.last().first, runs.last().second);
    SCOPED_TRACE(::testing::Message() << "title rows " << titleTop << "-" << titleBottom << ", baseline " << baseline
                                      << ", arrow rows " << arrowTop << "-" << arrowBottom);
    // Rows count downwards, so a larger number is lower on the button.
    EXPECT_LE(arrowBottom, baseline) << "the arrow hangs below the title's baseline";
    EXPECT_GE(arrowTop, titleTop);
}

} // namespace
