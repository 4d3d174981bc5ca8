#include "journey_fixture.h"

#include "hang_deadline.h"

#include "runtime/engine/engine.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

class AppLinksJourney : public testsupport::JourneyTest {
protected:
    static bool shows(QWidget& window, const QString& text) {
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == text)
                return true;
        }
        return false;
    }

    const QString gone = u"That launcher belongs to a profile that no longer exists. Delete the launcher, or create a "
                         u"new one from the profile's page."_s;
};

// The launcher of a removed profile hands the app a link that names no profile: the notice about it must be seen,
// so the main window comes to the front with it.
TEST_F(AppLinksJourney, ALinkForARemovedProfileBringsTheMainWindowWithItsNoticeToTheFront) {
    if (ranElsewhere())
        return;
    const QString link = u"quorvel://open?profile="_s + QUuid::createUuid().toString(QUuid::WithoutBraces);

    // No window open yet: the main window opens.
    engine().handleURL(link);
    QWidget* main = router().window(u"main"_s);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(*main, gone); }, testsupport::hangDeadlineMs));

    // Behind the settings window: the main window comes back to the front.
    ASSERT_TRUE(router().openSettings());
    QWidget* settings = router().window(u"settings"_s);
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    engine().handleURL(link);
    EXPECT_EQ(router().window(u"main"_s), main);
    EXPECT_TRUE(QTest::qWaitForWindowActive(main));
    EXPECT_EQ(QApplication::activeWindow(), main);
}

} // namespace
} // namespace quorvel
