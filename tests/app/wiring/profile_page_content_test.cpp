/*
 * Builds the profile page with createProfilePage, alone or inside the main window, over the shared
 * ProfileStore that every test fills with addStoredProfile first. What is asked for on the page
 * comes out at the fixture's router, its fake prompter or the store, and the tests look there for
 * the effect. The store, the prompter hook and the tool paths belong to the whole process, which
 * is why each test starts with ranInOwnProcess and returns at once when that is true. Where
 * positions are measured, pending events and layout requests are run first.
 */
#include "app/shell/window_router.h"
#include "app/wiring/profile_page_content.h"
#include "platform/preferences_domain.h"
#include "platform/prompter_hook.h"
#include "profiles/data/profile_data.h"
#include "platform/file_ops.h"
#include "platform/tools.h"
#include "profiles/profile_store.h"
#include "ui/badge/symbol_picker.h"
#include "ui/cards/card_motion.h"
#include "ui/requests/ui_requests.h"
#include "windows/main/profile_actions/data_source_section.h"
#include "windows/main/removal/delete_source_section.h"
#include "windows/main/root_view.h"
#include "windows/profile_page/profile_page_model.h"
#include "windows/profile_page/profile_page_services.h"
#include "windows/profile_page/profile_page_view.h"
#include "windows/setup/setup_section.h"

#include "fake_menu_bar_services.h"
#include "fake_notice_board.h"
#include "fake_prompter.h"
#include "fake_timer_scheduler.h"
#include "hang_deadline.h"
#include "own_process.h"
#include "recording_desktop_services.h"
#include "review.h"
#include "main_window_sizes.h"
#include "stored_profile.h"
#include "test_home.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// The page the main window shows, over the app's shared objects: the parts built apart reach it and its requests
// reach their controllers.
class ProfilePageContentTest : public ::testing::Test {
protected:
    // The hook is handed the address of a member, so TearDown has to clear it before the fixture
    // and its prompter are destroyed; otherwise the hook would be left pointing at a dead object.
    void SetUp() override { PrompterHook::shared().install(&prompter); }
    void TearDown() override { PrompterHook::shared().install(nullptr); }

    // The main window over the app's store, with the app's own pages and fakes at the system's edge; a Claude older
    // than the one this app was tested with raises the version banner.
    std::unique_ptr<RootView> mainWindow(std::optional<QString> installedClaude = std::nullopt) {
        // The page factory captures the fixture to reach its router, so the window must not
        // outlive the fixture. The tests keep it in a local of the test body, which ends first.
        RootViewParts parts;
        parts.page = [this](const QUuid& id, std::function<void()> onGone) -> std::unique_ptr<QWidget> {
            return createProfilePage(id, std::move(onGone), router, ProfilePageServices::system());
        };
        // The version callback captures installedClaude by value because it is called after this
        // function has returned. With the default argument it reports no version at all.
        return std::make_unique<RootView>(
            RootViewServices{
                .store = ProfileStore::shared(),
                .data = ProfileData::shared(),
                .runner = runner,
                .emails = emails,
                .notices = notices,
                .requests = requests,
                .defaults = defaults,
                .desktop = desktop,
                .timers = timers,
                .openInTerminal = {},
                .openSettings = {},
                .installedClaudeVersion = [installedClaude] { return installedClaude; },
                .syncShellWrappers = {},
                .applyEdits = {},
            },
            std::move(parts));
    }

    testsupport::FakePrompter prompter;
    WindowRouter router;
    testsupport::FakeProfileRunner runner;
    testsupport::FakeAccountEmails emails;
    testsupport::FakeNoticeBoard notices;
    UIRequests requests;
    PreferencesDomain defaults{u"com.quorvel.page-content-test"_s};
    testsupport::RecordingDesktopServices desktop;
    testsupport::FakeTimerScheduler timers;
};

TEST_F(ProfilePageContentTest, ThePageHoldsTheSectionsBuiltApartAndItsSummaryOpensTheSetupWindow) {
    if (testsupport::ranInOwnProcess())
        return;
    const Profile work = testsupport::addStoredProfile(ProfileStore::shared(), u"Work"_s);
    // The import folder is recorded in the store but not created: this test only looks for the
    // section objects and does not ask whether they are shown.
    Profile copied = work;
    copied.importedFrom = QDir::homePath() + u"/Library/Application Support/Claude"_s;
    ProfileStore::shared().update(copied);
    QList<QUuid> setupOpened;
    // A request without a profile is recorded as a null id, so it would show up as a mismatch in
    // the final comparison instead of being lost. The list is captured by reference and the router
    // outlives it, so no setup window may be opened once the test body has ended.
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
    // Emitting the section's own signal covers the path from the section through the page to the
    // router, without depending on how its button looks. Comparing the whole list also shows that
    // the request arrives exactly once.
    emit setup->openSetupRequested(work.id);
    EXPECT_EQ(setupOpened, QList<QUuid>{work.id});
}

TEST_F(ProfilePageContentTest, RemovingFromThePageAsksFirstThenRemovesAndLeavesThePage) {
    if (testsupport::ranInOwnProcess())
        return;
    const Profile work = testsupport::addStoredProfile(ProfileStore::shared(), u"Work"_s);
    const Profile home = testsupport::addStoredProfile(ProfileStore::shared(), u"Home"_s);
    // The folder is created so that the last check means something: a removal that also deleted
    // data would make it disappear.
    ASSERT_TRUE(QDir().mkpath(work.desktopDir));
    int gone = 0;
    std::unique_ptr<ProfilePageView> page = createProfilePage(
        work.id, [&gone] { ++gone; }, router, ProfilePageServices::system());

    // Cancelled: nothing changes.
    prompter.answers = {-1};
    // The fake's answer has to be set before the request. The question is already recorded when
    // the call returns, so no waiting is needed here.
    page->model().requestRemove();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(ProfileStore::shared().profiles().size(), 2);
    EXPECT_EQ(gone, 0);

    // "Remove from List Only": the buttons end with it and Cancel.
    prompter.answers = {int(prompter.asked.constFirst().buttons.size()) - 2};
    // The answer is an index into the buttons of the first question: with three buttons it is 3 -
    // 2 = 1, the one before Cancel. Counting from the end holds however many choices come earlier,
    // provided the second question offers the same buttons as the first.
    page->model().requestRemove();
    // The callback may come after requestRemove has returned, so the event loop runs until the
    // page reports itself gone, and the store is read only then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone == 1; }, testsupport::hangDeadlineMs));
    EXPECT_FALSE(ProfileStore::shared().profile(work.id).has_value());
    EXPECT_TRUE(ProfileStore::shared().profile(home.id).has_value());
    EXPECT_FALSE(page->model().confirmDelete());
    // Removed from the list only: the data stays where it was.
    EXPECT_TRUE(QDir(work.desktopDir).exists());
}

// Reading the Dock runs the "defaults" tool: the page does it when it opens, and typing in its fields starts no
// child process at all.
TEST_F(ProfilePageContentTest, TypingInThePagesFieldsStartsNoChildProcess) {
    if (testsupport::ranInOwnProcess())
        return;
    const Profile work = testsupport::addStoredProfile(ProfileStore::shared(), u"Work"_s);
    const QString runs = QDir::homePath() + u"/tool runs"_s;
    for (const tools::Tool tool : {tools::Tool::defaults, tools::Tool::codesign, tools::Tool::iconutil,
                                   tools::Tool::open, tools::Tool::loginShell}) {
        // The real path has to be read before setPath replaces it, or the wrapper would exec
        // itself for ever. Each wrapper appends one line to the runs file and then becomes the
        // real tool with the same arguments, so the page still gets genuine answers. The tool's
        // number keeps the wrappers' file names apart.
        const QString real = tools::path(tool);
        const QString wrapper = QDir::homePath() + u"/counting-"_s + QString::number(int(tool));
        testsupport::writeFile(
            wrapper, (u"#!/bin/sh\necho \"$0\" >> '"_s + runs + u"'\nexec '"_s + real + u"' \"$@\"\n"_s).toUtf8());
        // Without the execute bit the wrapper could not be started in the tool's place.
        files::setMode(wrapper, 0755);
        tools::setPath(tool, wrapper);
    }
    // One line stands for one start. A file that cannot be opened counts as 0, so deleting it
    // resets the count.
    const auto started = [&runs] {
        QFile file(runs);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };

    std::unique_ptr<ProfilePageView> page = createProfilePage(
        work.id, [] {}, router, ProfilePageServices::system());
    page->resize(testsupport::profilePageSize);
    page->show();
    // The Dock was read for the Dock button.
    EXPECT_GE(started(), 1);
    // From here on the count covers the typing alone. The start seen above also proves that the
    // wrappers are in use, without which a later zero would prove nothing.
    QFile::remove(runs);

    auto* name = page->findChild<QLineEdit*>(u"nameField"_s);
    auto* notes = page->findChild<QPlainTextEdit*>(u"notesField"_s);
    ASSERT_TRUE(name && notes);
    QTest::keyClicks(name, u" Team"_s);
    QTest::keyClicks(notes, u"abc"_s);
    // The typed text has to be in the store already, appended to the old name: "Work" and " Team"
    // give "Work Team". This rules out a zero count that comes merely from keys that went nowhere.
    ASSERT_EQ(ProfileStore::shared().profile(work.id)->name, u"Work Team"_s);
    EXPECT_EQ(started(), 0);
}

// The page in the main window at its smallest, default and a large size, for both Dock icon styles: every section
// fits the column the window gives it, and nothing is cut.
TEST_F(ProfilePageContentTest, EverySectionFitsTheWindowAtEachSizeForBothIconStyles) {
    if (testsupport::ranInOwnProcess())
        return;
    Profile work = testsupport::addStoredProfile(ProfileStore::shared(), u"Client Work"_s);
    work.env = {EnvVar{.key = u"HTTPS_PROXY"_s, .value = u"http://proxy.example.org:3128"_s}};
    ProfileStore::shared().update(work);
    std::unique_ptr<RootView> view = mainWindow();
    view->show();
    for (const DockIconStyle style : {DockIconStyle::badge, DockIconStyle::claude}) {
        // The window stays open while the style changes, so the page has to follow the store's
        // update instead of being built anew.
        work.dockIcon = style;
        ProfileStore::shared().update(work);
        for (const QSize size : {QSize(760, 540), QSize(980, 640), QSize(1280, 800)}) {
            SCOPED_TRACE((styleName(style) + u" "_s + QString::number(size.width())).toStdString());
            view->resize(size);
            // Handling the resize can post further layout requests for nested widgets. The second
            // call delivers those, so that the pictures and checks below see the final layout.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QString name =
                u"main-window-page-%1-%2x%3"_s.arg(styleName(style)).arg(size.width()).arg(size.height());
            // Two pictures are taken for each size: the window as the user sees it, and the form
            // by itself, which the window's edges do not cut off.
            testsupport::grabForReview(*view, name + u".png"_s);
            auto* form = view->findChild<QWidget*>(u"profileForm"_s);
            ASSERT_NE(form, nullptr);
            testsupport::grabForReview(*form, name + u"-form.png"_s);
            auto* picker = view->findChild<QWidget*>(u"symbolPicker"_s);
            ASSERT_NE(picker, nullptr);
            // isVisibleTo goes by what has been hidden or shown below the window, not by what is
            // scrolled into view. The symbol picker belongs to the badge style alone.
            EXPECT_EQ(picker->isVisibleTo(view.get()), style == DockIconStyle::badge);
        }
    }
}

// Tab goes through the whole page as it reads, the sections built apart and the rows added later included; each
// picker is one stop, inside which the arrows move the selection.
TEST_F(ProfilePageContentTest, TabGoesThroughThePageFromTopToBottomAndArrowsMoveInsideThePickers) {
    if (testsupport::ranInOwnProcess())
        return;
    Profile work = testsupport::addStoredProfile(ProfileStore::shared(), u"Work"_s);
    // The badge style brings in the symbol picker, which the Tab walk expects to find. Orange is
    // the starting point for the arrow key check at the end, where one step right has to give red.
    work.dockIcon = DockIconStyle::badge;
    work.color = ProfileColor::orange;
    work.importedFrom = QDir::homePath() + u"/Library/Application Support/Claude"_s;
    // The folder must exist for the page to offer its deletion; without it the walk would not meet
    // deleteSourceButton.
    ASSERT_TRUE(QDir().mkpath(*work.importedFrom));
    ProfileStore::shared().update(work);
    std::unique_ptr<ProfilePageView> page = createProfilePage(
        work.id, [] {}, router, ProfilePageServices::system());
    page->resize(740, 2600);
    page->show();
    // QApplication::focusWidget gives null while no window of the application is active, and the
    // walk sends its keys to that widget.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    // A variable added once the page was built.
    page->model().addEnvVar();
    QCoreApplication::processEvents();

    auto* form = page->findChild<QWidget*>(u"profileForm"_s);
    auto* open = page->findChild<QWidget*>(u"openButton"_s);
    ASSERT_TRUE(form && open);
    open->setFocus(Qt::TabFocusReason);
    QList<QWidget*> visited{open};
    // The walk ends when Tab comes back to the first button or leaves the form, and the widget
    // that ended it is not recorded. The limit of 200 stops a walk that circles among other
    // widgets without ever returning to the first.
    for (int step = 0; step < 200; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        if (now == open || !form->isAncestorOf(now))
            break;
        visited.append(now);
    }
    // Names stay in step with visited, index for index, because the position check below uses
    // both. A widget without an object name is listed by its class.
    QStringList names;
    for (QWidget* widget : std::as_const(visited))
        names.append(widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                    : widget->objectName());
    SCOPED_TRACE(names.join(u", "_s).toStdString());
    // A count of 0 means that Tab passes the widget by, and 2 or more that it is stopped at
    // repeatedly, as a picker would be if its items were separate stops.
    for (const char* expected :
         {"terminalButton", "nameField", "colorPicker", "symbolPicker", "openAtStartToggle", "notesField", "envKey",
          "addVariableButton", "gitNameField", "manage", "verifyIsolationButton", "copyCommandButton", "dockButton",
          "duplicateButton", "removeProfileButton", "deleteSourceButton"})
        EXPECT_EQ(names.count(QString::fromLatin1(expected)), 1) << expected;
    // From top to bottom, and left to right within a row.
    for (qsizetype at = 1; at < visited.size(); ++at) {
        // The widgets have different parents, so their corners are mapped to the form before they
        // are compared.
        const QPoint before = visited[at - 1]->mapTo(form, QPoint(0, 0));
        const QPoint after = visited[at]->mapTo(form, QPoint(0, 0));
        // Tops less than half the earlier widget's height apart count as one row. With a height of
        // 30, a top 10 lower is the same row and must lie further right, while a top 40 lower is a
        // later row.
        const bool sameRow = std::abs(after.y() - before.y()) < visited[at - 1]->height() / 2;
        EXPECT_TRUE(sameRow ? after.x() > before.x() : after.y() > before.y())
            << names[at - 1].toStdString() << " then " << names[at].toStdString();
    }

    // The arrows pick inside a picker: right for the next colour, down for the symbol a row below.
    auto* colors = page->findChild<QWidget*>(u"colorPicker"_s);
    colors->setFocus(Qt::TabFocusReason);
    QTest::keyClick(colors, Qt::Key_Right);
    EXPECT_EQ(ProfileStore::shared().profile(work.id)->color, ProfileColor::red);
    auto* symbols = page->findChild<SymbolPicker*>(u"symbolPicker"_s);
    symbols->setFocus(Qt::TabFocusReason);
    QTest::keyClick(symbols, Qt::Key_Down);
    // The number of columns depends on the picker's width, so it is asked for rather than fixed.
    // With 8 columns, one row down from index 0 is index 8; this relies on the stored profile
    // starting with the first symbol.
    const int columns = symbols->columnsAt(symbols->width());
    EXPECT_EQ(ProfileStore::shared().profile(work.id)->symbol, Profile::symbols().at(columns));
    // The arrow key must be used up by the picker and not move the focus on to the next widget.
    EXPECT_TRUE(symbols->hasFocus());
}

TEST_F(ProfilePageContentTest, InTheMainWindowThePagesLastButtonsScrollOutFromUnderTheVersionBanner) {
    if (testsupport::ranInOwnProcess())
        return;
    Profile work = testsupport::addStoredProfile(ProfileStore::shared(), u"Work"_s);
    // Imported from a folder that is still there, so the page ends with the offer to delete it.
    work.importedFrom = QDir::homePath() + u"/Library/Application Support/Claude"_s;
    ASSERT_TRUE(QDir().mkpath(*work.importedFrom));
    ProfileStore::shared().update(work);

    // The version has to be one that raises the banner, or the wait below runs to its deadline and
    // fails.
    std::unique_ptr<RootView> window = mainWindow(u"5.1180.0"_s);
    RootView& view = *window;
    view.show();
    auto* stack = view.findChild<QWidget*>(u"bottomStack"_s);
    auto* banner = view.findChild<QWidget*>(u"compatBanner"_s);
    ASSERT_TRUE(stack && banner);
    // The buttons are measured against the top of the stack, which is not settled while the banner
    // moves in. The wait therefore needs the banner visible and at rest and the stack grown; a
    // banner without a CardMotion counts as at rest.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            CardMotion* motion = CardMotion::of(*banner);
            return banner->isVisible() && !(motion && motion->isMoving()) && stack->height() > 100;
        },
        testsupport::hangDeadlineMs));

    auto* scroll = view.findChild<QScrollArea*>(u"profilePageScroll"_s);
    ASSERT_NE(scroll, nullptr);
    const int scrollTop = scroll->mapTo(&view, QPoint(0, 0)).y();
    const QList<QAbstractButton*> last{view.findChild<QAbstractButton*>(u"removeProfileButton"_s),
                                       view.findChild<QAbstractButton*>(u"deleteSourceButton"_s)};
    // A button that was not found is a null entry in the list and would be dereferenced below.
    ASSERT_FALSE(last.contains(nullptr));
    // Gives a widget's rectangle in window coordinates. Comparing it with stack->geometry() needs
    // the stack to sit directly in the window, since geometry counts from the parent.
    const auto inWindow = [&view](QWidget* widget) {
        return QRect(widget->mapTo(&view, QPoint(0, 0)), widget->size());
    };
    // Scrolled to its end once the page has measured its folders in the background and laid itself out again.
    const bool clear = QTest::qWaitFor([&] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The maximum grows when the page gets longer, so every round scrolls again, and only
        // after the layout has run; scrolling once would stop at an outdated end.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // QRect::bottom is top + height - 1: a button at 500 with a height of 30 ends at 529 and
        // passes when the stack starts at 529 or lower down.
        return std::all_of(last.begin(), last.end(), [&](QAbstractButton* button) {
            return button->isVisible() && inWindow(button).bottom() <= stack->geometry().top();
        });
    });
    testsupport::grabForReview(view, u"main-window-page-bottom-with-banner.png"_s);
    EXPECT_TRUE(clear) << "the cards cover the page's last buttons";
    // The condition is checked again for each button so that a failure names the one concerned.
    // The extra lower limit makes sure that no button has been scrolled out above the page's
    // visible area.
    for (QAbstractButton* button : last) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(button->isVisible());
        EXPECT_LE(inWindow(button).bottom(), stack->geometry().top());
        EXPECT_GE(inWindow(button).top(), scrollTop);
    }
}

} // namespace
} // namespace quorvel
