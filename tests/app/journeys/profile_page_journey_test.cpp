#include "journey_fixture.h"

#include "runtime/app_copy/launcher_app.h"
#include "runtime/dock/profile_dock_entries.h"
#include "runtime/engine/engine.h"
#include "ui/segmented_picker/segmented_picker.h"
#include "windows/main/root_model.h"
#include "windows/main/root_view.h"
#include "windows/profile_page/profile_page_view.h"
#include "windows/setup/setup_window.h"

#include "test_home.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// A profile's page as the main window shows it for the selected profile, and the setup window its summary opens.
class ProfilePageJourney : public testsupport::JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        if (ranElsewhere())
            return;
        work = addProfile(u"Work"_s);
        ASSERT_TRUE(router().openMain());
        main = qobject_cast<RootView*>(openWindow(u"main"_s));
        ASSERT_NE(main, nullptr);
        main->model().setSelection(work.id);
        ASSERT_TRUE(QTest::qWaitFor([this] { return page() != nullptr; }, 2000));
    }

    ProfilePageView* page() const { return main->findChild<ProfilePageView*>(); }

    // Clicks the page's button of that name as it is now; false when the page shows none.
    bool press(const QString& name) {
        auto* button = page()->findChild<QAbstractButton*>(name);
        if (!button || !button->isEnabled())
            return false;
        button->click();
        return true;
    }

    Profile work;
    RootView* main = nullptr;
};

TEST_F(ProfilePageJourney, TheHeaderOpensBringsToTheFrontAndQuitsTheProfile) {
    if (ranElsewhere())
        return;
    ASSERT_TRUE(press(u"openButton"_s));
    ASSERT_TRUE(waitUntilRunning(work)) << engine().notice().toStdString();
    const qint32 pid = engine().running().value(work.id).processIdentifier;

    ASSERT_TRUE(QTest::qWaitFor([this] { return press(u"bringToFrontButton"_s); }, 5000));
    EXPECT_EQ(engine().running().value(work.id).processIdentifier, pid);

    ASSERT_TRUE(press(u"quitButton"_s));
    EXPECT_TRUE(waitUntilQuit(work));
    EXPECT_TRUE(QTest::qWaitFor([this] { return page()->findChild<QAbstractButton*>(u"openButton"_s); }, 5000));
}

TEST_F(ProfilePageJourney, TheShortcutsCopyTheCommandAndMakeTheLauncherAndTheDockTile) {
    if (ranElsewhere())
        return;
    ASSERT_TRUE(press(u"copyCommandButton"_s));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(u"claude-work"_s))
        << QApplication::clipboard()->text().toStdString();

    ASSERT_TRUE(press(u"launcherButton"_s));
    ASSERT_TRUE(QTest::qWaitFor([this] { return findLauncher(work).has_value(); }, 15000));

    ASSERT_TRUE(press(u"dockButton"_s));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dockEntries(work).isEmpty(); }, 15000));
    ASSERT_TRUE(press(u"dockButton"_s));
    EXPECT_TRUE(QTest::qWaitFor([this] { return dockEntries(work).isEmpty(); }, 15000));
    EXPECT_TRUE(main->isVisible());
}

// Through its five tabs, saving and reverting the two files it edits as text, then Done.
TEST_F(ProfilePageJourney, TheSetupSummaryOpensTheSetupWindowWhoseTabsEditTheProfilesFiles) {
    if (ranElsewhere())
        return;
    ASSERT_TRUE(press(u"manage"_s));
    auto* setup = qobject_cast<SetupWindow*>(openWindow(u"setup/"_s + work.id.toString(QUuid::WithoutBraces)));
    ASSERT_NE(setup, nullptr);
    auto* tabs = setup->findChild<SegmentedPicker*>(u"tabs"_s);
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 5);
    const QString id = work.id.toString(QUuid::WithoutBraces);
    const QStringList panes = {u"Agents"_s, u"Commands"_s, u"MCP Servers"_s, u"CLAUDE.md"_s, u"Settings"_s};
    for (int index = 0; index < tabs->count(); ++index) {
        QTest::mouseClick(tabs->segment(index), Qt::LeftButton);
        ASSERT_EQ(tabs->current(), index);
        EXPECT_TRUE(QTest::qWaitFor([&] { return setup->findChild<QWidget*>(panes.at(index) + id); }, 2000))
            << panes.at(index).toStdString();
    }

    const QList<std::pair<int, QString>> files = {{3, u"CLAUDE.md"_s}, {4, u"settings.json"_s}};
    for (const auto& [tab, file] : files) {
        SCOPED_TRACE(file.toStdString());
        QTest::mouseClick(tabs->segment(tab), Qt::LeftButton);
        QWidget* pane = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (pane = setup->findChild<QWidget*>(panes.at(tab) + id)) && pane->isVisible(); }, 2000));
        auto* editor = pane->findChild<QPlainTextEdit*>(u"editor"_s);
        ASSERT_NE(editor, nullptr);
        const QString text = file.endsWith(u".json"_s) ? u"{\"model\": \"opus\"}\n"_s : u"Be brief.\n"_s;
        editor->setPlainText(text);
        auto* save = pane->findChild<QAbstractButton*>(u"save"_s);
        ASSERT_NE(save, nullptr);
        ASSERT_TRUE(save->isEnabled());
        save->click();
        EXPECT_EQ(QString::fromUtf8(testsupport::readFile(work.codeDir + u'/' + file)), text);

        // An edit not saved yet goes back to what the file holds.
        editor->setPlainText(u"unsaved"_s);
        auto* revert = pane->findChild<QAbstractButton*>(u"revert"_s);
        ASSERT_NE(revert, nullptr);
        ASSERT_TRUE(revert->isEnabled());
        revert->click();
        EXPECT_EQ(editor->toPlainText(), text);
    }

    auto* done = setup->findChild<QAbstractButton*>(u"done"_s);
    ASSERT_NE(done, nullptr);
    done->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(router().window(u"setup/"_s + id), nullptr);
    EXPECT_TRUE(main->isVisible());
}

} // namespace
} // namespace quorvel
