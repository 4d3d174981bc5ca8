/*
 * Follows one profile's setup window through WindowRouter: the first openSetup builds it with the
 * content factory, a second one keeps the same window, and closing it with Done makes the router
 * forget it.
 */
#include "app/shell/window_router.h"
#include "windows/setup/setup_window.h"

#include "setup_window_fixture.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

class SetupWindowRouting : public testsupport::SetupWindowFixture {
protected:
    Profile work = addProfile(u"Work"_s);
};

TEST_F(SetupWindowRouting, TheRouterKeepsOneWindowPerProfileAtItsDefaultSize) {
    WindowRouter router;
    router.setSetupContent([this](std::optional<QUuid> id) { return std::make_unique<SetupWindow>(id, services); });
    ASSERT_TRUE(router.openSetup(work.id));
    // The router's key is "setup/" followed by the id without braces; the other spelling of a
    // QUuid would find nothing.
    QWidget* window = router.window(u"setup/"_s + work.id.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), u"Claude setup · Work"_s);
    EXPECT_EQ(window->size(), QSize(960, 560));
    ASSERT_TRUE(router.openSetup(work.id));
    EXPECT_EQ(router.window(u"setup/"_s + work.id.toString(QUuid::WithoutBraces)), window);

    // Done closes the window, which the router then builds anew.
    QPushButton* done = window->findChild<QPushButton*>(u"done"_s);
    ASSERT_TRUE(done);
    QTest::mouseClick(done, Qt::LeftButton);
    // The closed window is deleted by a posted event, which is sent by hand here because no event
    // loop is running to deliver it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(router.window(u"setup/"_s + work.id.toString(QUuid::WithoutBraces)));
}

} // namespace
