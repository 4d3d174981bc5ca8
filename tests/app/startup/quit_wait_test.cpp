#include "app/startup/quit_wait.h"

#include "hang_deadline.h"
#include "review.h"

#include <QApplication>
#include <QLabel>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace quorvel;

namespace {

QLabel* notice() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(window); label && label->objectName() == u"quitWaitNotice")
            return label;
    return nullptr;
}

// An app whose windows and tray item are gone says what it still waits for, and goes on once the work is over.
TEST(QuitWait, SaysWhatItWaitsForWhileTheWorkRuns) {
    QThreadPool pool;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Released by the notice's check below; on its own after the deadline, should the wait never show it.
    pool.start([released] { released.wait_for(std::chrono::milliseconds(testsupport::hangDeadlineMs)); });
    QString shown;
    QTimer::singleShot(0, [&] {
        if (QLabel* label = notice(); label && label->isVisible()) {
            shown = label->text();
            testsupport::grabForReview(*label, QStringLiteral("quit-wait-notice.png"));
        }
        release.set_value();
    });
    waitForWorkThatKeepsDataWhole(pool);
    EXPECT_TRUE(shown.contains(QStringLiteral("a profile's copy of Claude being built"))) << shown.toStdString();
    EXPECT_TRUE(pool.waitForDone(0));
    EXPECT_EQ(notice(), nullptr);
}

} // namespace
