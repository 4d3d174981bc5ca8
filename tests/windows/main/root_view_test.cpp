#include "windows/main/root_view.h"

#include "platform/file_ops.h"
#include "ui/cards/card_motion.h"
#include "ui/style/prominent_button.h"
#include "ui/style/window_style.h"
#include "windows/main/banner/compat_banner.h"
#include "windows/main/banner/compat_banner_model.h"
#include "windows/main/import/copy_progress_card.h"
#include "windows/main/notice_board.h"
#include "windows/main/notice_timeline.h"
#include "windows/main/pending_notices.h"
#include "windows/main/root_model.h"
#include "windows/main/sidebar_model.h"
#include "windows/main/sheets/edit_profile_sheet.h"
#include "windows/main/sheets/new_profile_sheet.h"

#include "file_size_limit.h"
#include "hang_deadline.h"
#include "main_window_sizes.h"
#include "ink.h"
#include "layout_check.h"
#include "markup_check.h"
#include "placeholder_page.h"
#include "review.h"
#include "window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// Whether the button is drawn in the prominent style: its middle, left of its title, is the accent's readable fill.
bool isProminent(QPushButton& button) {
    const QImage image = button.grab().toImage();
    const QColor fill = prominentFill(button.parentWidget()->palette().color(QPalette::Highlight));
    return testsupport::near(image.pixel(6, image.height() / 2), fill, 12);
}

class RootViewTest : public testsupport::WindowFixture {
protected:
    std::unique_ptr<RootView> makeView(RootViewParts parts = {}) {
        if (!parts.page) {
            parts.page = [this](const QUuid& id, std::function<void()>) {
                return std::make_unique<testsupport::PlaceholderPage>(store, id);
            };
        }
        // At the size the window opens with.
        auto view = std::make_unique<RootView>(services(), std::move(parts));
        view->show();
        return view;
    }
    template <typename T> T* find(QWidget& parent, const QString& name) {
        T* found = parent.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Lets queued work and the removal of replaced pages happen.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Whether the banner shows and has stopped moving, after letting the window take its events.
    static bool bannerAtRest(QWidget& banner) {
        settle();
        CardMotion* motion = CardMotion::of(banner);
        return banner.isVisible() && !(motion && motion->isMoving());
    }
};

TEST_F(RootViewTest, EmptyStateOffersANewProfile) {
    auto view = makeView();
    settle();
    EXPECT_EQ(find<QLabel>(*view, u"emptyTitle"_s)->text(), u"No profiles yet"_s);
    EXPECT_EQ(find<QListView>(*view, u"profileList"_s)->model()->rowCount(), 0);
    testsupport::grabForReview(*view, u"main-window-empty.png"_s);
    view->resize(1280, 800);
    testsupport::grabForReview(*view, u"main-window-empty-1280x800.png"_s);

    // The one action of the empty state is prominent: drawn on the accent's fill.
    EXPECT_TRUE(isProminent(*find<QPushButton>(*view, u"emptyNewProfile"_s)));
    find<QPushButton>(*view, u"emptyNewProfile"_s)->click();
    EXPECT_TRUE(view->model().showNew());
    auto* sheet = qobject_cast<NewProfileSheet*>(view->newProfileSheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    // Return with a blank name does nothing; with a name it creates, closes, and the new profile is selected.
    QLineEdit* name = find<QLineEdit>(*sheet, u"nameField"_s);
    QTest::keyClicks(name, u"   "_s);
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(store.profiles().isEmpty());
    QTest::keyClicks(name, u"Work"_s);
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(store.profiles().size(), 1);
    EXPECT_EQ(store.profiles().constFirst().name, u"Work"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->newProfileSheet() == nullptr; }, testsupport::hangDeadlineMs));
    EXPECT_FALSE(view->model().showNew());
    EXPECT_EQ(view->model().selection(), store.profiles().constFirst().id);
    EXPECT_EQ(find<QLabel>(*view, u"profileName"_s)->text(), u"Work"_s);
}

TEST_F(RootViewTest, ThreeProfilesOneRunningOneWithAnAddress) {
    const Profile work = addProfile(u"Work"_s, ProfileColor::orange, u"briefcase.fill"_s);
    const Profile personal = addProfile(u"Personal"_s, ProfileColor::purple);
    const Profile client = addProfile(u"Client Acme"_s, ProfileColor::teal, u"star.fill"_s);
    runner.setRunning({work.id});
    emails.found(personal.desktopDir, u"ann.lee@example.com"_s);
    auto view = makeView();
    settle();
    EXPECT_EQ(view->model().selection(), work.id) << "the first profile is selected when the window opens";
    auto* list = find<QListView>(*view, u"profileList"_s);
    EXPECT_EQ(list->currentIndex().row(), 0);
    testsupport::grabForReview(*view, u"main-window-three-profiles.png"_s);

    // Clicking a row selects it and shows its page.
    const QRect third = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    settle();
    EXPECT_EQ(view->model().selection(), client.id);
    EXPECT_EQ(find<QLabel>(*view, u"profileName"_s)->text(), u"Client Acme"_s);
    // A click on the blank space below the rows keeps the row highlighted, as the page it shows stays.
    const QPoint blank(third.center().x(), third.bottom() + 40);
    ASSERT_FALSE(list->indexAt(blank).isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, blank);
    settle();
    EXPECT_EQ(view->model().selection(), client.id);
    EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 1);

    // A profile removed elsewhere leaves the empty state until another row is chosen.
    store.remove(client.id);
    settle();
    EXPECT_EQ(find<QLabel>(*view, u"emptyTitle"_s)->text(), u"Select a profile"_s);
    EXPECT_TRUE(find<QWidget>(*view, u"emptyDetail"_s)->isVisible());
}

// A name with line breaks takes one line in its row, as the page's header and the menu-bar rows show it: the row draws
// exactly as the row of the same name with spaces.
TEST_F(RootViewTest, ANameWithLineBreaksDrawsOnOneLineInItsRow) {
    addProfile(u"Selected"_s);
    addProfile(u"Client work"_s, ProfileColor::teal);
    addProfile(u"Client\nwork"_s, ProfileColor::teal);
    addProfile(u"Client\r\nwork"_s, ProfileColor::teal);
    auto view = makeView();
    settle();
    testsupport::grabForReview(*view, u"main-window-name-with-line-breaks.png"_s);
    auto* list = find<QListView>(*view, u"profileList"_s);
    const auto rowImage = [list](int row) {
        return list->viewport()->grab(list->visualRect(list->model()->index(row, 0))).toImage();
    };
    const QImage spaced = rowImage(1);
    for (const int row : {2, 3}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rowImage(row), spaced);
    }
}

// Right-clicks the row through the window, as the pointer does, and in the menu that opens triggers the entry with
// the title, or none when it is empty; returns the titles the menu showed.
QStringList rightClickRow(RootView& view, int row, const QString& choice) {
    auto* list = view.findChild<QListView*>(u"profileList"_s);
    const QPoint at = list->viewport()->mapTo(&view, list->visualRect(list->model()->index(row, 0)).center());
    QStringList titles;
    QTimer::singleShot(0, &view, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            const QString title = action->text().replace(u"&&"_s, u"&"_s);
            titles.append(title);
            if (!choice.isEmpty() && title == choice)
                action->trigger();
        }
        menu->close();
    });
    QTest::mouseClick(view.windowHandle(), Qt::RightButton, {}, at);
    return titles;
}

TEST_F(RootViewTest, ARightClickSelectsOnlyWhenAnEntryOfItsMenuIsChosen) {
    struct Case {
        QString choice;
        bool selectsTheRow;
        QStringList runnerCalls;
    };
    for (const Case& given :
         {Case{QString(), false, {}}, Case{u"Open"_s, false, {u"open Home"_s}}, Case{u"Rename & Icon…"_s, true, {}}}) {
        SCOPED_TRACE(given.choice.toStdString());
        store.setProfiles({});
        const Profile work = addProfile(u"Work"_s);
        const Profile home = addProfile(u"Home"_s);
        runner.calls.clear();
        requests.setEditID(std::nullopt);
        auto view = makeView();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle();
        ASSERT_EQ(view->model().selection(), work.id);
        auto* list = find<QListView>(*view, u"profileList"_s);

        const QStringList titles = rightClickRow(*view, 1, given.choice);
        settle();
        EXPECT_EQ(titles,
                  (QStringList{u"Open"_s, u"Claude Code in Terminal"_s, QString(), u"Rename & Icon…"_s, u"Remove…"_s}));
        // The entry acted on the row that was right-clicked.
        EXPECT_EQ(runner.calls, given.runnerCalls);
        const Profile& shown = given.selectsTheRow ? home : work;
        EXPECT_EQ(view->model().selection(), shown.id);
        EXPECT_EQ(list->currentIndex().row(), given.selectsTheRow ? 1 : 0);
        EXPECT_EQ(find<QLabel>(*view, u"profileName"_s)->text(), shown.name);
        EXPECT_EQ(requests.editID(), given.selectsTheRow ? std::optional(home.id) : std::nullopt);
        if (QWidget* sheet = view->editProfileSheet())
            sheet->close();
    }
}

TEST_F(RootViewTest, ThePageHasTheSizeThePagesOwnTestsGiveIt) {
    addProfile(u"Work"_s);
    auto view = makeView();
    settle();
    auto* page = find<QStackedWidget>(*view, u"detail"_s)->currentWidget();
    ASSERT_NE(qobject_cast<testsupport::PlaceholderPage*>(page), nullptr);
    EXPECT_EQ(page->size(), testsupport::profilePageSize);
}

// A page taller than the window whose last control is a button, as the profile page's is.
std::unique_ptr<QWidget> tallPage() {
    auto page = std::make_unique<QWidget>();
    auto* scroll = new QScrollArea(page.get());
    scroll->setObjectName(u"pageScroll"_s);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    for (int line = 0; line < 40; ++line)
        rows->addWidget(new QLabel(u"Line %1"_s.arg(line)));
    auto* last = new QPushButton(u"Remove Profile…"_s);
    last->setObjectName(u"lastButton"_s);
    rows->addWidget(last);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return page;
}

TEST_F(RootViewTest, ThePagesLastControlsScrollOutFromUnderTheCards) {
    addProfile(u"Work"_s);
    installedClaude = u"5.1180.0"_s;
    RootViewParts parts;
    parts.page = [](const QUuid&, std::function<void()>) { return tallPage(); };
    auto view = makeView(std::move(parts));
    notices.setNotice(u"“Work” didn't quit."_s);
    auto* stack = find<QWidget>(*view, u"bottomStack"_s);
    auto* banner = find<QWidget>(*view, u"compatBanner"_s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bannerAtRest(*banner) && stack->height() > 100; }, testsupport::hangDeadlineMs));
    auto* scroll = find<QScrollArea>(*view, u"pageScroll"_s);
    auto* last = find<QPushButton>(*view, u"lastButton"_s);
    const auto lastInWindow = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return QRect(last->mapTo(view.get(), QPoint(0, 0)), last->size());
    };
    EXPECT_LE(lastInWindow().bottom(), stack->geometry().top()) << "the cards cover the page's last button";
    // The cards lie over the page, which keeps the window's whole height.
    EXPECT_EQ(scroll->mapTo(view.get(), QPoint(0, scroll->height())).y(), view->height());
    testsupport::grabForReview(*view, u"main-window-page-bottom-above-the-cards.png"_s);

    // Without cards the page reaches the window's bottom again.
    find<QPushButton>(*view, u"dismissCompat"_s)->click();
    view->notices().dismiss();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return stack->height() == 0;
        },
        testsupport::hangDeadlineMs));
    EXPECT_EQ(scroll->mapTo(view.get(), QPoint(0, scroll->height())).y(), view->height());
    EXPECT_GT(lastInWindow().bottom(), view->height() - 60);
}

// The cards are centred on the window: in a narrow one they reach over the sidebar, whose rows and Settings link
// then end above them, as the page does.
TEST_F(RootViewTest, TheCardsLeaveTheSidebarsRowsAndSettingsLinkInSightAtEverySize) {
    for (int at = 0; at < 12; ++at)
        addProfile(u"Profile %1"_s.arg(at));
    installedClaude = u"5.1180.0"_s;
    auto view = makeView();
    notices.setNotice(u"“Profile 1” didn't quit."_s);
    auto* stack = find<QWidget>(*view, u"bottomStack"_s);
    auto* banner = find<QWidget>(*view, u"compatBanner"_s);
    auto* list = find<QListView>(*view, u"profileList"_s);
    auto* settings = find<QWidget>(*view, u"settingsButton"_s);
    for (const QSize size : {QSize(760, 540), QSize(980, 640), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        view->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bannerAtRest(*banner) && stack->height() > 100; },
                                    testsupport::hangDeadlineMs));
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        testsupport::grabForReview(*view, u"main-window-cards-%1x%2.png"_s.arg(size.width()).arg(size.height()));
        const QRect cards = stack->geometry();
        for (QWidget* part : {static_cast<QWidget*>(list), settings}) {
            const QRect inWindow(part->mapTo(view.get(), QPoint(0, 0)), part->size());
            if (inWindow.right() >= cards.left()) {
                EXPECT_LE(inWindow.bottom(), cards.top()) << part->objectName().toStdString();
            }
        }
    }
}

// In a window wide enough for the notice's capsule to stand clear of the sidebar, the sidebar keeps its whole height:
// only a card drawn over it moves its Settings link up.
TEST_F(RootViewTest, ANoticeClearOfTheSidebarLeavesItsFooterWhereItWas) {
    for (int at = 0; at < 3; ++at)
        addProfile(u"Profile %1"_s.arg(at));
    auto view = makeView();
    view->resize(1000, 640);
    settle();
    auto* settings = find<QWidget>(*view, u"settingsButton"_s);
    auto* stack = find<QWidget>(*view, u"bottomStack"_s);
    const int before = settings->mapTo(view.get(), QPoint(0, 0)).y();

    notices.setNotice(u"“Profile 1” didn't quit."_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->height() > 0; }, testsupport::hangDeadlineMs));
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    settle();
    testsupport::grabForReview(*view, u"main-window-notice-1000x640.png"_s);
    ASSERT_LT(stack->x(), view->sidebar().mapTo(view.get(), QPoint(view->sidebar().width(), 0)).x())
        << "the stack itself reaches over the sidebar";
    EXPECT_EQ(settings->mapTo(view.get(), QPoint(0, 0)).y(), before);
}

// Where the sidebar's rows draw a profile's name and, under it, its status, in the window: beside the badge, the two
// lines centred in the row, as the rows' delegate lays them out.
std::pair<QRect, QRect> rowTexts(QListView& list, QWidget& window, int row) {
    const QRect inner = list.visualRect(list.model()->index(row, 0)).adjusted(10, 6, -10, -6);
    const int left = inner.left() + int(SidebarModel::badgeSize) + 10;
    const QFontMetrics name(window_style::medium(list.font()));
    const QFontMetrics status(window_style::caption(list.font()));
    const int top = inner.top() + (inner.height() - (name.height() + 1 + status.height())) / 2;
    const QPoint origin = list.viewport()->mapTo(&window, QPoint(0, 0));
    return {QRect(left, top, inner.right() - left, name.height()).translated(origin),
            QRect(left, top + name.height() + 1, inner.right() - left, status.height()).translated(origin)};
}

// The sidebar's names and statuses read at 4.5:1 on the selected row as on the others, in the window as it opens.
TEST_F(RootViewTest, TheSidebarsRowsReadSelectedOrNot) {
    const Profile work = addProfile(u"Work"_s, ProfileColor::orange, u"briefcase.fill"_s);
    addProfile(u"Personal"_s, ProfileColor::purple);
    runner.setRunning({work.id});
    auto view = makeView();
    settle();
    auto* list = find<QListView>(*view, u"profileList"_s);
    ASSERT_EQ(list->currentIndex().row(), 0);
    testsupport::grabForReview(*view, u"main-window-sidebar-selected.png"_s);
    for (int row = 0; row < 2; ++row) {
        const auto [name, status] = rowTexts(*list, *view, row);
        for (const auto& [what, area] : {std::pair{"name", name}, std::pair{"status", status}}) {
            const qreal measured = testsupport::drawnTextContrast(*view, area);
            RecordProperty(what + std::to_string(row), QString::number(measured, 'f', 2).toStdString());
            EXPECT_GE(measured, 4.5) << what << " of row " << row << (row == 0 ? " (selected)" : "");
        }
    }
}

// The Settings link names the shortcut that opens the settings here, and the shortcut does.
TEST_F(RootViewTest, CtrlCommaOpensTheSettingsAsTheLinksTooltipSays) {
    auto view = makeView();
    settle();
    auto* settings = find<QWidget>(*view, u"settingsButton"_s);
    EXPECT_EQ(settings->toolTip(), u"Settings (Ctrl+,)"_s);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::keyClick(view->windowHandle(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(calls, QStringList{u"settings"_s});
}

TEST_F(RootViewTest, TheAddMenusArrowSitsOnTheMiddleOfItsTitle) {
    auto view = makeView();
    settle();
    QToolButton* add = view->sidebar().addButton();
    testsupport::grabForReview(*view, u"main-window-add-button.png"_s);
    const QImage image = add->grab().toImage();
    testsupport::saveForReview(image.scaled(image.size() * 4), u"main-window-add-button-magnified.png"_s);

    // The columns with ink, in runs: the "+" symbol first, the arrow last, the title between.
    const QList<std::pair<int, int>> runs = testsupport::inkColumnRuns(image);
    ASSERT_GE(runs.size(), 3) << "the symbol, the title and the arrow";
    const auto [titleTop, titleBottom] = testsupport::inkRows(image, runs[1].first, runs[runs.size() - 2].second);
    const auto [arrowTop, arrowBottom] = testsupport::inkRows(image, runs.last().first, runs.last().second);
    SCOPED_TRACE(::testing::Message() << "title rows " << titleTop << "-" << titleBottom << ", arrow rows " << arrowTop
                                      << "-" << arrowBottom);
    // "Add" has no descender: the middle of its ink is the middle of its capitals.
    EXPECT_LE(std::abs((arrowTop + arrowBottom) - (titleTop + titleBottom)), 3);
    EXPECT_LE(arrowBottom, titleBottom) << "the arrow hangs below the title's baseline";
}

TEST_F(RootViewTest, TheNoticeCapsuleShowsAndDismisses) {
    addProfile(u"Work"_s);
    auto view = makeView();
    notices.setNotice(u"Imported “Work” from ~/Library/Application Support/Claude-Work."_s);
    settle();
    auto* capsule = find<QWidget>(*view, u"noticeCapsule"_s);
    EXPECT_TRUE(capsule->isVisible());
    EXPECT_EQ(find<QLabel>(*view, u"noticeText"_s)->text(), notices.text);
    const QImage image = testsupport::grabForReview(*view, u"main-window-notice.png"_s);
    // The capsule lies over the window's bottom edge, inside it.
    const QRect shown(capsule->mapTo(view.get(), QPoint()), capsule->size());
    EXPECT_TRUE(view->rect().contains(shown));
    EXPECT_GT(shown.top(), view->height() / 2);
    // And it is drawn: the line of its text is not the bare window.
    auto* text = find<QLabel>(*view, u"noticeText"_s);
    const QRect line(text->mapTo(view.get(), QPoint()), text->size());
    int inked = 0;
    for (int x = line.left(); x < line.right(); ++x) {
        if (!testsupport::near(image.pixel(x, line.center().y()), view->palette().color(QPalette::Window), 40))
            ++inked;
    }
    EXPECT_GT(inked, 10);

    find<QPushButton>(*view, u"noticeDismiss"_s)->click();
    EXPECT_EQ(notices.text, QString());
    EXPECT_FALSE(capsule->isVisible());

    // Closing the window clears a notice it shows.
    notices.setNotice(u"Copied text."_s);
    view.reset();
    EXPECT_EQ(notices.text, QString());
}

// Another program wrote profiles.json while the app ran: its version is kept beside the file, and the window says once
// where, for a change made before it opened and for one made while it is open.
TEST_F(RootViewTest, TheNoticeSaysOnceWhereAnotherProgramsProfilesWereKept) {
    Profile work = addProfile(u"Work"_s);
    const QString file = store.filePath();
    const auto changeElsewhere = [&file](const char* from, const char* to) {
        QByteArray theirs = testsupport::readFile(file);
        theirs.replace(from, to);
        testsupport::writeFile(file, theirs);
    };
    const auto keptFiles = [this] {
        return QDir(dataFolder).entryList({u"profiles.json.changed-*"_s}, QDir::Files, QDir::Name);
    };
    const auto expected = [this](const QString& name) {
        return u"Another program changed profiles.json. Its version is kept as “~/Library/Application "
               u"Support/Quorvel/"_s +
               name + u"”, and the profiles shown here were saved in its place."_s;
    };
    changeElsewhere("\"Work\"", "\"Theirs\"");
    work.notes = u"typed before the window opened"_s;
    store.update(work);
    ASSERT_EQ(keptFiles().size(), 1);

    QSignalSpy posts(&notices, &NoticeBoard::noticeChanged);
    PendingNotices pending(notices, defaults);
    KeptFileNotices kept(store, pending);
    auto view = makeView();
    settle();
    EXPECT_EQ(find<QLabel>(*view, u"noticeText"_s)->text(), expected(keptFiles().first()));
    EXPECT_EQ(posts.count(), 1);
    testsupport::grabForReview(*view, u"main-window-kept-profiles.png"_s);
    testsupport::expectNothingClipped(*view);
    find<QPushButton>(*view, u"noticeDismiss"_s)->click();

    // Told once: neither more typing nor the window opening again tells it again.
    work.notes += u" and after"_s;
    store.update(work);
    view.reset();
    view = makeView();
    settle();
    EXPECT_EQ(notices.text, QString());

    clock.set(clock.now().addSecs(1));
    changeElsewhere("\"Work\"", "\"Elsewhere\"");
    work.notes += u" and later"_s;
    store.update(work);
    settle();
    ASSERT_EQ(keptFiles().size(), 2);
    EXPECT_EQ(find<QLabel>(*view, u"noticeText"_s)->text(), expected(keptFiles().last()));
}

// The notices of the start show one after the other over the window, the first kept until the window is there.
TEST_F(RootViewTest, StartNoticesShowInTurn) {
    const QStringList texts{
        u"profiles.json couldn't be read, so no profiles are shown. It is left as it is, and kept aside before "
        u"anything is saved in its place."_s,
        u"The interrupted copy into “Work” was undone; its earlier data is back in place."_s};
    PendingNotices pending(notices, defaults);
    for (const QString& text : texts)
        pending.add(text);
    auto view = makeView();
    settle();
    EXPECT_EQ(find<QLabel>(*view, u"noticeText"_s)->text(), texts[0]);
    testsupport::grabForReview(*view, u"main-window-start-notice-first.png"_s);
    find<QPushButton>(*view, u"noticeDismiss"_s)->click();
    settle();
    EXPECT_EQ(find<QLabel>(*view, u"noticeText"_s)->text(), texts[1]);
    testsupport::grabForReview(*view, u"main-window-start-notice-second.png"_s);
    EXPECT_TRUE(pending.pending().isEmpty());
}

// The disk is full when the list is saved after another program's change: the window says that the list shown was
// not saved and that profiles.json still holds the other version.
TEST_F(RootViewTest, TheNoticeSaysWhenTheProfilesShownCouldNotBeSaved) {
    Profile work = addProfile(u"Work"_s);
    const QString file = store.filePath();
    QByteArray theirs = testsupport::readFile(file);
    theirs.replace("\"Work\"", "\"Theirs\"");
    testsupport::writeFile(file, theirs);
    work.notes = QString(4000, u'n');
    {
        const testsupport::FileSizeLimit limit(std::max<rlim_t>(theirs.size(), 1500));
        store.update(work);
    }
    ASSERT_EQ(testsupport::readFile(file), theirs);
    const QStringList kept = QDir(dataFolder).entryList({u"profiles.json.changed-*"_s}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);

    PendingNotices pending(notices, defaults);
    KeptFileNotices keptNotices(store, pending);
    auto view = makeView();
    settle();
    EXPECT_EQ(find<QLabel>(*view, u"noticeText"_s)->text().toStdString(),
              QString(u"Another program changed profiles.json. A copy of its version is kept as “~/Library/Application "
                      u"Support/Quorvel/"_s +
                      kept.first() +
                      u"”. The profiles shown here couldn't be saved (File too large), so profiles.json still holds "
                      u"that version."_s)
                  .toStdString());
}

TEST_F(RootViewTest, TheVersionBannerWarnsUntilDismissed) {
    addProfile(u"Work"_s);
    installedClaude = u"5.1180.0"_s;
    auto view = makeView();
    settle();
    auto* banner = find<QWidget>(*view, u"compatBanner"_s);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(find<QLabel>(*view, u"compatTitle"_s)->text(), u"Claude 5.1180.0 is older than Quorvel supports"_s);
    EXPECT_FALSE(find<QPushButton>(*view, u"understandCompat"_s)->isVisible());
    testsupport::grabForReview(*view, u"main-window-banner-older.png"_s);
    EXPECT_GE(testsupport::textContrast(*find<QPushButton>(*view, u"getLatestClaude"_s)), 4.5);
    find<QPushButton>(*view, u"getLatestClaude"_s)->click();
    EXPECT_EQ(desktop.calls, QStringList{u"url https://claude.ai/download"_s});
    EXPECT_TRUE(banner->isVisible());
    find<QPushButton>(*view, u"dismissCompat"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isHidden(); }, testsupport::hangDeadlineMs));

    installedClaude = u"5.1300.0"_s;
    view->compat().refresh();
    EXPECT_TRUE(banner->isVisible());
    notices.setNotice(u"“Work” didn't quit. Save your work, quit it, then open it again."_s);
    settle();
    testsupport::grabForReview(*view, u"main-window-banner-newer-and-notice.png"_s);
    EXPECT_GE(testsupport::textContrast(*find<QPushButton>(*view, u"understandCompat"_s)), 4.5);
    find<QPushButton>(*view, u"understandCompat"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isHidden(); }, testsupport::hangDeadlineMs));
}

// Every coloured text of the window and its new-profile sheet reads at 4.5:1 where it is drawn, at the real size:
// the banner's texts on its tinted card, the notice on its capsule and the sheet's error.
TEST_F(RootViewTest, EveryColouredTextReadsWhereItIsDrawn) {
    installedClaude = u"5.1180.0"_s;
    auto view = makeView();
    view->resize(760, 540);
    notices.setNotice(u"“Work” didn't quit."_s);
    auto* banner = find<QWidget>(*view, u"compatBanner"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bannerAtRest(*banner); }, testsupport::hangDeadlineMs));
    settle();
    testsupport::grabForReview(*view, u"main-window-contrast-760x540.png"_s);
    for (const QString& name : {u"compatTitle"_s, u"compatBody"_s, u"compatFooter"_s, u"noticeText"_s}) {
        auto* text = find<QWidget>(*view, name);
        ASSERT_NE(text, nullptr);
        const qreal measured = testsupport::drawnTextContrast(*view, *text);
        RecordProperty(name.toStdString(), QString::number(measured, 'f', 2).toStdString());
        EXPECT_GE(measured, 4.5) << name.toStdString();
    }

    // The sheet's error: the profiles folder is a file, so the new profile's folders cannot be made.
    testsupport::writeFile(profilesRoot, "not a folder");
    view->model().setShowNew(true);
    auto* sheet = qobject_cast<NewProfileSheet*>(view->newProfileSheet());
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(find<QLineEdit>(*sheet, u"nameField"_s), u"Client"_s);
    sheet->createButton()->click();
    auto* error = find<QLabel>(*sheet, u"createError"_s);
    ASSERT_TRUE(error->isVisible());
    settle();
    testsupport::grabForReview(*sheet, u"sheet-new-profile-error.png"_s);
    const qreal measured = testsupport::drawnTextContrast(*sheet, *error);
    RecordProperty("createError", QString::number(measured, 'f', 2).toStdString());
    EXPECT_GE(measured, 4.5);
}

// The banner rises from the bottom edge of its place while fading in, then sits there drawn by itself; dismissed,
// it sinks and fades, and once gone takes neither room nor clicks in the stack.
TEST_F(RootViewTest, TheBannerMovesInAndOutOfTheBottomStack) {
    addProfile(u"Work"_s);
    auto view = makeView();
    settle();
    auto* banner = find<QWidget>(*view, u"compatBanner"_s);
    auto* stack = find<QWidget>(*view, u"bottomStack"_s);
    ASSERT_TRUE(banner->isHidden());
    EXPECT_EQ(stack->height(), 0);
    const QColor wash = testsupport::blend(banner->palette().color(QPalette::Window), CompatBanner::tint(), 0.14);
    // Inside the panel's upper left corner, clear of its content.
    const auto panelCorner = [&](const QImage& image) {
        return image.pixel(banner->mapTo(view.get(), QPoint(16 + 6, 4 + 6)));
    };

    installedClaude = u"5.1180.0"_s;
    view->compat().refresh();
    CardMotion* motion = CardMotion::of(*banner);
    ASSERT_NE(motion, nullptr);
    ASSERT_TRUE(motion->isMoving());
    motion->animation().pause();
    motion->animation().setCurrentTime(CardMotion::durationMs / 2);
    settle();
    // Eased out: past half way at half the time.
    EXPECT_GT(motion->progress(), 0.6);
    EXPECT_LT(motion->progress(), 1.0);
    const QImage entering = testsupport::grabForReview(*view, u"main-window-banner-entering.png"_s);
    settle();
    // It holds its place from the start, so the stack does not jump when it lands.
    const QRect place = banner->geometry();
    EXPECT_FALSE(stack->mask().intersected(place).isEmpty());
    EXPECT_FALSE(testsupport::near(panelCorner(entering), wash, 3));

    motion->animation().resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !motion->isMoving(); }, testsupport::hangDeadlineMs));
    settle();
    EXPECT_EQ(motion->progress(), 1.0);
    EXPECT_EQ(banner->graphicsEffect(), nullptr);
    EXPECT_EQ(banner->geometry(), place);
    EXPECT_EQ(stack->geometry().bottom(), view->rect().bottom());
    EXPECT_EQ(stack->mask(), QRegion(place));
    const QImage atRest = testsupport::grabForReview(*view, u"main-window-banner-at-rest.png"_s);
    EXPECT_TRUE(testsupport::near(panelCorner(atRest), wash, 3));

    find<QPushButton>(*view, u"dismissCompat"_s)->click();
    EXPECT_TRUE(motion->isMoving());
    EXPECT_FALSE(banner->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isHidden(); }, testsupport::hangDeadlineMs));
    settle();
    EXPECT_EQ(motion->progress(), 0.0);
    EXPECT_EQ(banner->graphicsEffect(), nullptr);
    EXPECT_EQ(stack->height(), 0);
}

// A card sent the other way midway turns back from where it is and ends where it was sent last.
TEST_F(RootViewTest, ACardTurnedBackMidwayEndsWhereItWasSentLast) {
    addProfile(u"Work"_s);
    auto view = makeView();
    settle();
    auto* banner = find<QWidget>(*view, u"compatBanner"_s);

    // Dismissed while still coming in: it goes back down without a jump and ends hidden.
    installedClaude = u"5.1180.0"_s;
    view->compat().refresh();
    CardMotion* motion = CardMotion::of(*banner);
    ASSERT_NE(motion, nullptr);
    motion->animation().setCurrentTime(CardMotion::durationMs / 3);
    const qreal reached = motion->progress();
    ASSERT_GT(reached, 0.0);
    find<QPushButton>(*view, u"dismissCompat"_s)->click();
    EXPECT_TRUE(motion->isMoving());
    EXPECT_DOUBLE_EQ(motion->progress(), reached);
    EXPECT_LT(motion->animation().endValue().toReal(), reached);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !motion->isMoving(); }, testsupport::hangDeadlineMs));
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(motion->progress(), 0.0);

    // Brought back while leaving: it rises again from where it is and ends shown.
    installedClaude = u"5.1300.0"_s;
    view->compat().refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !motion->isMoving(); }, testsupport::hangDeadlineMs));
    find<QPushButton>(*view, u"understandCompat"_s)->click();
    motion->animation().setCurrentTime(CardMotion::durationMs / 3);
    installedClaude = u"5.1400.0"_s;
    view->compat().refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !motion->isMoving(); }, testsupport::hangDeadlineMs));
    settle();
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(motion->progress(), 1.0);
    EXPECT_EQ(banner->graphicsEffect(), nullptr);
    EXPECT_EQ(find<QLabel>(*view, u"compatTitle"_s)->text(), u"Claude 5.1400.0 isn't verified with this Quorvel yet"_s);
}

// Off screen there is nothing to watch: the card shows and hides at once.
TEST_F(RootViewTest, ACardOfAWindowOffScreenShowsAndHidesAtOnce) {
    addProfile(u"Work"_s);
    RootView view(services());
    auto* banner = find<QWidget>(view, u"compatBanner"_s);
    installedClaude = u"5.1180.0"_s;
    view.compat().refresh();
    EXPECT_FALSE(banner->isHidden());
    const CardMotion* motion = CardMotion::of(*banner);
    ASSERT_NE(motion, nullptr);
    EXPECT_FALSE(motion->isMoving());
    EXPECT_EQ(banner->graphicsEffect(), nullptr);
    view.compat().dismiss(view.compat().banner()->key);
    EXPECT_TRUE(banner->isHidden());
    EXPECT_FALSE(motion->isMoving());
}

// A menu shows its entries' texts as they are: an "&" in a title or a name is not taken for a shortcut mark.
TEST_F(RootViewTest, TheRowMenuShowsItsAmpersands) {
    addProfile(u"R&D"_s);
    auto view = makeView();
    settle();
    const std::unique_ptr<QMenu> menu = view->sidebar().rowMenu(0);
    QStringList shown;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            shown.append(action->iconText());
    }
    EXPECT_EQ(shown, (QStringList{u"Open"_s, u"Claude Code in Terminal"_s, u"Rename & Icon…"_s, u"Remove…"_s}));
}

TEST_F(RootViewTest, RenameSheetOpensForTheRequestAndClearsItWhenItCloses) {
    const Profile work = addProfile(u"Work"_s);
    const Profile home = addProfile(u"Home"_s, ProfileColor::green, u"house.fill"_s);
    runner.setRunning({home.id});
    auto view = makeView();
    settle();
    view->model().selectAndRequestEdit(home);
    auto* sheet = qobject_cast<EditProfileSheet*>(view->editProfileSheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(view->model().selection(), home.id);
    EXPECT_TRUE(find<QWidget>(*sheet, u"runningNote"_s)->isVisible());
    EXPECT_EQ(find<QLineEdit>(*sheet, u"nameField"_s)->text(), u"Home"_s);
    find<QToolButton>(*sheet, u"dockIconBadge"_s)->click();
    EXPECT_TRUE(find<QWidget>(*sheet, u"iconGroup"_s)->isVisible());
    EXPECT_TRUE(isProminent(*find<QPushButton>(*sheet, u"saveButton"_s)));
    EXPECT_FALSE(isProminent(*find<QPushButton>(*sheet, u"cancelButton"_s)));
    testsupport::grabForReview(*sheet, u"sheet-rename-and-icon.png"_s);

    find<QPushButton>(*sheet, u"cancelButton"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->editProfileSheet() == nullptr; }, testsupport::hangDeadlineMs));
    EXPECT_EQ(requests.editID(), std::nullopt);
    EXPECT_EQ(*store.profile(home.id), home) << "Cancel leaves the profile as it was";
    EXPECT_TRUE(calls.isEmpty());

    // The same row again opens the sheet again; Save writes and closes.
    view->model().selectAndRequestEdit(work);
    sheet = qobject_cast<EditProfileSheet*>(view->editProfileSheet());
    ASSERT_NE(sheet, nullptr);
    QLineEdit* name = find<QLineEdit>(*sheet, u"nameField"_s);
    name->selectAll();
    QTest::keyClicks(name, u"Office "_s);
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->editProfileSheet() == nullptr; }, testsupport::hangDeadlineMs));
    EXPECT_EQ(store.profile(work.id)->name, u"Office"_s);
    EXPECT_EQ(calls, (QStringList{u"wrappers Office,Home"_s, u"edits Office closed"_s}));
    EXPECT_EQ(requests.editID(), std::nullopt);
}

// Typing goes into the name as soon as either sheet opens, though other controls come first in their tab order.
TEST_F(RootViewTest, BothSheetsOpenWithTheKeysInTheNameField) {
    const Profile work = addProfile(u"Work"_s);
    auto view = makeView();
    settle();
    view->model().setShowNew(true);
    QWidget* sheet = view->newProfileSheet();
    ASSERT_NE(sheet, nullptr);
    // The widget that takes the keys once the sheet is the active window.
    EXPECT_EQ(sheet->focusWidget(), find<QLineEdit>(*sheet, u"nameField"_s));
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->newProfileSheet() == nullptr; }, testsupport::hangDeadlineMs));

    view->model().selectAndRequestEdit(work);
    sheet = view->editProfileSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->focusWidget(), find<QLineEdit>(*sheet, u"nameField"_s));
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->editProfileSheet() == nullptr; }, testsupport::hangDeadlineMs));
}

TEST_F(RootViewTest, TheKeysMoveThroughTheNewProfileSheetFromTopToBottom) {
    addProfile(u"Work"_s);
    auto view = makeView();
    view->model().setShowNew(true);
    QWidget* sheet = view->newProfileSheet();
    ASSERT_NE(sheet, nullptr);
    // The controls Tab reaches, from the name field on, in their order.
    QWidget* name = find<QLineEdit>(*sheet, u"nameField"_s);
    QList<QWidget*> order{name};
    for (QWidget* next = name->nextInFocusChain(); next != name; next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus && sheet->isAncestorOf(next))
            order.append(next);
    }
    const auto at = [&](const QString& objectName) { return order.indexOf(find<QWidget>(*sheet, objectName)); };
    const QList<qsizetype> bottom{at(u"startFrom"_s), at(u"copyPlugins"_s), at(u"copyExtensions"_s),
                                  at(u"cancelButton"_s), at(u"createButton"_s)};
    EXPECT_EQ(bottom.constFirst(), order.size() - 5) << "the draft's fields come first";
    EXPECT_TRUE(std::is_sorted(bottom.begin(), bottom.end()));
    EXPECT_GT(at(u"dockIconBadge"_s), 0);
    EXPECT_LT(at(u"dockIconBadge"_s), bottom.constFirst());
}

TEST_F(RootViewTest, NewProfileSheetWithTheBadgeChosen) {
    addProfile(u"Work"_s);
    auto view = makeView();
    view->model().setShowNew(true);
    auto* sheet = qobject_cast<NewProfileSheet*>(view->newProfileSheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(find<QWidget>(*sheet, u"colorGroup"_s)->isVisible());
    EXPECT_FALSE(find<QWidget>(*sheet, u"copyPlugins"_s)->isVisible());
    QTest::keyClicks(find<QLineEdit>(*sheet, u"nameField"_s), u"Client"_s);
    find<QToolButton>(*sheet, u"dockIconBadge"_s)->click();
    EXPECT_TRUE(find<QWidget>(*sheet, u"colorGroup"_s)->isVisible());
    auto* startFrom = find<QComboBox>(*sheet, u"startFrom"_s);
    EXPECT_EQ(startFrom->count(), 2);
    EXPECT_EQ(startFrom->itemText(1), u"Copy setup from “Work”"_s);
    startFrom->setCurrentIndex(1);
    emit startFrom->activated(1);
    EXPECT_TRUE(find<QWidget>(*sheet, u"copyPlugins"_s)->isVisible());
    testsupport::grabForReview(*sheet, u"sheet-new-profile.png"_s);

    // Back to Claude's icon the sheet closes up under its buttons, with no key typed since.
    find<QToolButton>(*sheet, u"dockIconClaude"_s)->click();
    EXPECT_FALSE(find<QWidget>(*sheet, u"colorGroup"_s)->isVisible());
    testsupport::grabForReview(*sheet, u"sheet-new-profile-claude-icon.png"_s);
    // The rows keep their 16-point spacing: no gap is left where the groups were.
    const QWidget* nameField = find<QWidget>(*sheet, u"nameField"_s);
    const QWidget* claudeStyle = find<QWidget>(*sheet, u"dockIconClaude"_s);
    EXPECT_LE(claudeStyle->mapTo(sheet, QPoint()).y() - nameField->mapTo(sheet, QPoint(0, nameField->height())).y(),
              16 + 4);
    const QPushButton* create = sheet->createButton();
    EXPECT_LE(sheet->height() - create->mapTo(sheet, QPoint(0, create->height())).y(), 22);

    // Escape cancels and creates nothing.
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->newProfileSheet() == nullptr; }, testsupport::hangDeadlineMs));
    EXPECT_FALSE(view->model().showNew());
    EXPECT_EQ(store.profiles().size(), 1);
}

// A name with line breaks stands on one line in the sheet's "Start from" box and in a notice that quotes it.
TEST_F(RootViewTest, ANameWithLineBreaksStaysOnOneLineInTheSheetAndTheNotice) {
    addProfile(u"Line one\nLine two and more"_s);
    auto view = makeView();
    notices.setNotice(u"Added “Line one\nLine two and more” to the Dock."_s);
    settle();
    auto* text = find<QLabel>(*view, u"noticeText"_s);
    EXPECT_EQ(text->text(), u"Added “Line one Line two and more” to the Dock."_s);
    EXPECT_LE(text->height(), text->fontMetrics().lineSpacing() * 3 / 2) << "one line high";
    testsupport::grabForReview(*view, u"main-window-notice-name-with-line-break.png"_s);

    view->model().setShowNew(true);
    auto* sheet = qobject_cast<NewProfileSheet*>(view->newProfileSheet());
    ASSERT_NE(sheet, nullptr);
    auto* startFrom = find<QComboBox>(*sheet, u"startFrom"_s);
    ASSERT_EQ(startFrom->count(), 2);
    EXPECT_EQ(startFrom->itemText(1), u"Copy setup from “Line one Line two and more”"_s);
    startFrom->setCurrentIndex(1);
    testsupport::grabForReview(*sheet, u"sheet-new-profile-start-from-name-with-line-break.png"_s);
}

// A profile's name arrives from other machines: the sidebar, a notice and the card of a copy that quote it, and both
// sheets, show it as the characters it is.
TEST_F(RootViewTest, MarkupInANameShowsAsTextInTheWindowAndItsSheets) {
    const QString sample = testsupport::markupSample(testsupport::home());
    const Profile work = addProfile(sample);
    runner.setRunning({work.id});
    emails.found(work.desktopDir, sample);
    RootViewParts parts;
    parts.progressCard = [this](RootModel&) { return std::make_unique<CopyProgressCard>(progress); };
    auto view = makeView(std::move(parts));
    notices.setNotice(u"Added “"_s + sample + u"” to the Dock."_s);
    settle();
    testsupport::grabForReview(*view, u"main-window-markup.png"_s);
    // The card of a copy quotes the name too; it is a line of its own width, so a name this long runs past its edge.
    progress.start(u"Duplicating “"_s + sample + u"”"_s);
    settle();
    // The row, the page's name, the notice and the copy's card.
    EXPECT_GE(testsupport::expectShownAsText(*view, sample), 4);

    view->model().setShowNew(true);
    QWidget* created = view->newProfileSheet();
    ASSERT_NE(created, nullptr);
    EXPECT_GE(testsupport::expectShownAsText(*created, sample), 1) << "the Start from list";
    QTest::keyClick(created, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->newProfileSheet() == nullptr; }, testsupport::hangDeadlineMs));

    view->model().selectAndRequestEdit(work);
    QWidget* edit = view->editProfileSheet();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(find<QLineEdit>(*edit, u"nameField"_s)->text(), sample);
    testsupport::expectShownAsText(*edit, sample);
    progress.finish();
}

// A long name in the sheet's "Start from" box ends in "…" where the box ends, never cut off mid-letter, and the box
// keeps within the sheet.
TEST_F(RootViewTest, ALongNameInStartFromEndsInAnEllipsis) {
    const QString full = u"Copy setup from “A client with a very long name that goes on and on past the box”"_s;
    addProfile(u"A client with a very long name that goes on and on past the box"_s);
    auto view = makeView();
    view->model().setShowNew(true);
    auto* sheet = qobject_cast<NewProfileSheet*>(view->newProfileSheet());
    ASSERT_NE(sheet, nullptr);
    auto* startFrom = find<QComboBox>(*sheet, u"startFrom"_s);
    ASSERT_EQ(startFrom->count(), 2);
    startFrom->setCurrentIndex(1);
    settle();
    testsupport::grabForReview(*sheet, u"sheet-new-profile-start-from-long-name.png"_s);
    EXPECT_LE(startFrom->mapTo(sheet, QPoint(startFrom->width(), 0)).x(), sheet->width());
    EXPECT_EQ(startFrom->itemData(1, Qt::ToolTipRole).toString(), full);

    // Drawn as the box draws the text shortened to its field: the same picture.
    const QImage shown = startFrom->grab().toImage();
    QStyleOptionComboBox option;
    option.initFrom(startFrom);
    option.editable = false;
    option.currentText = full;
    const QRect field =
        startFrom->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, startFrom);
    const QString elided = startFrom->fontMetrics().elidedText(full, Qt::ElideRight, field.width());
    ASSERT_TRUE(elided.endsWith(u'…'));
    startFrom->setItemText(1, elided);
    EXPECT_EQ(startFrom->grab().toImage(), shown);
}

TEST_F(RootViewTest, NewProfileSheetSaysALongNameIsShortenedForFiles) {
    auto view = makeView();
    view->model().setShowNew(true);
    auto* sheet = qobject_cast<NewProfileSheet*>(view->newProfileSheet());
    ASSERT_NE(sheet, nullptr);
    QLineEdit* name = find<QLineEdit>(*sheet, u"nameField"_s);
    QWidget* note = find<QWidget>(*sheet, u"longNameNote"_s);
    QTest::keyClicks(name, u"Client"_s);
    EXPECT_FALSE(note->isVisible());

    QTest::keyClicks(name, QString(240, u'x'));
    EXPECT_TRUE(note->isVisible());
    // The sheet grew to show it.
    EXPECT_LE(note->mapTo(sheet, QPoint(0, note->height())).y(), sheet->height());
    testsupport::grabForReview(*sheet, u"sheet-new-profile-long-name.png"_s);

    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(store.profiles().size(), 1);
    EXPECT_TRUE(files::isFolder(store.profiles().constFirst().desktopDir));
}

TEST_F(RootViewTest, PartsPlugIntoTheirPlaces) {
    const Profile work = addProfile(u"Work"_s);
    QList<QUuid> pages;
    std::function<void()> goneCallback;
    RootViewParts parts;
    parts.page = [&](const QUuid& id, std::function<void()> onGone) {
        pages.append(id);
        goneCallback = onGone;
        auto page = std::make_unique<QLabel>(u"page"_s);
        page->setObjectName(u"pluggedPage"_s);
        return page;
    };
    parts.importCard = [](RootModel&) {
        auto card = std::make_unique<QLabel>(u"import card"_s);
        card->setObjectName(u"pluggedImportCard"_s);
        return card;
    };
    parts.moreAddEntries = [](QMenu& menu, RootModel&) { menu.addAction(u"Import Existing Claude Data (Copy)"_s); };
    auto view = makeView(std::move(parts));
    settle();
    EXPECT_EQ(pages, QList<QUuid>{work.id});
    EXPECT_TRUE(find<QWidget>(*view, u"pluggedPage"_s)->isVisible());
    EXPECT_TRUE(find<QWidget>(*view, u"pluggedImportCard"_s)->isVisible());
    QMenu menu;
    view->sidebar().fillAddMenu(menu);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions().at(0)->text(), u"New Profile…"_s);
    EXPECT_EQ(menu.actions().at(1)->text(), u"Import Existing Claude Data (Copy)"_s);

    // The page removed its profile: nothing else is selected.
    store.remove(work.id);
    goneCallback();
    EXPECT_EQ(view->model().selection(), std::nullopt);
    EXPECT_EQ(find<QLabel>(*view, u"emptyTitle"_s)->text(), u"No profiles yet"_s);
}

} // namespace
} // namespace quorvel
