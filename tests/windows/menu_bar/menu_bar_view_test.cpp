/*
 * Drives the menu bar window over a real model and fake services, and checks what a user would see
 * and click. State changes enter through the store, the engine, the addresses or keep-awake, reach
 * the view through the model, and are read back from child widgets found by object name. Pointer
 * movement is imitated with events sent straight to a widget, so no test depends on where the real
 * pointer is. Many tests also grab an image of the window, and some go on to check its geometry or
 * drawn text.
 */
#include "menu_bar/menu_bar_fixture.h"
#include "markup_check.h"
#include "ink.h"
#include "review.h"
#include "test_home.h"

#include "windows/menu_bar/footer_row.h"
#include "windows/menu_bar/menu_bar_row.h"
#include "ui/style/prominent_button.h"
#include "windows/menu_bar/menu_bar_view.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// A missing child is reported by name and returned as null; the expectation does not end the test
// by itself.
template <typename T> T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// sendEvent delivers before it returns, so the effect of the hover can be checked on the next line
// without running the event loop. The real pointer does not move, and several widgets can be
// hovered at once because nothing sends a leave event for the others.
void hover(QWidget* widget, bool on) {
    if (on) {
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

struct RowState {
    QString caption;
    bool runningTag;
    bool terminal;
    bool quit;
};

// isVisibleTo asks whether a part would show if the row did, so the answer is right even while the
// window itself is hidden. The row must contain all four parts, as the lookups are used without a
// check.
RowState stateOf(MenuBarRowView* row) {
    return {row->findChild<QLabel*>(QStringLiteral("rowCaption"))->text(),
            row->findChild<QLabel*>(QStringLiteral("runningTag"))->isVisibleTo(row),
            row->findChild<QToolButton*>(QStringLiteral("terminalButton"))->isVisibleTo(row),
            row->findChild<QToolButton*>(QStringLiteral("quitButton"))->isVisibleTo(row)};
}

// Every row lies inside the list's visible width, and what it shows at its right end keeps clear of the list's edge
// and of the scroll bar beside it.
void expectRowsInsideTheList(MenuBarView& view) {
    // A fatal assertion leaves only this helper, not the test that called it.
    auto* list = view.findChild<QScrollArea*>(QStringLiteral("profileList"));
    ASSERT_TRUE(list);
    const int viewportWidth = list->viewport()->width();
    for (QWidget* row : view.rowViews()) {
        // The point at x = width is the row's right edge; mapping it to the viewport takes in the
        // margins and offsets between the two. In a viewport 300 wide, a row may reach 296 and a
        // part inside it 292.
        const int rowRight = row->mapTo(list->viewport(), QPoint(row->width(), 0)).x();
        EXPECT_LE(rowRight, viewportWidth - 4) << row->accessibleName().toStdString();
        for (QWidget* part : row->findChildren<QWidget*>()) {
            // Hidden parts are passed over, since their geometry says nothing about what is on
            // screen.
            if (part->isVisibleTo(row)) {
                EXPECT_LE(part->mapTo(list->viewport(), QPoint(part->width(), 0)).x(), viewportWidth - 8)
                    << row->accessibleName().toStdString() << " " << part->objectName().toStdString();
            }
        }
    }
}

// The view is built from the fixture's model, so the fixture is declared first. Members are
// destroyed in reverse order, which takes the view down while the model still exists.
class MenuBarViewTest : public ::testing::Test {
protected:
    testsupport::MenuBarFixture f;
    MenuBarView view{*f.model};
};

TEST_F(MenuBarViewTest, WithoutProfiles) {
    testsupport::grabForReview(view, QStringLiteral("menu-bar-empty.png"));
    // Unlike isVisibleTo, isVisible is true only if the window is shown as well, so this check
    // depends on the grab before it.
    EXPECT_TRUE(child<QLabel>(view, "emptyText")->isVisible());
    EXPECT_EQ(child<QLabel>(view, "emptyText")->text(), QStringLiteral("No profiles yet"));
    EXPECT_FALSE(child<QWidget>(view, "runningCount")->isVisible());
    EXPECT_FALSE(child<QPushButton>(view, "openAllButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(view, "quitAllButton")->isEnabled());
    EXPECT_EQ(child<FooterRow>(view, "keepAwakeButton")->text(), QStringLiteral("Keep Awake"));
    EXPECT_EQ(view.width(), 320);
}

TEST_F(MenuBarViewTest, ProfilesNoneRunning) {
    // The view already exists at this point, so the rows checked below come from its following the
    // model, not from its construction.
    f.addProfiles({QStringLiteral("Work"), QStringLiteral("Home"), QStringLiteral("Side project")});
    testsupport::grabForReview(view, QStringLiteral("menu-bar-none-running.png"));
    EXPECT_FALSE(child<QLabel>(view, "emptyText")->isVisible());
    EXPECT_FALSE(child<QWidget>(view, "runningCount")->isVisible());
    EXPECT_TRUE(child<QPushButton>(view, "openAllButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(view, "quitAllButton")->isEnabled());
    const QList<MenuBarRowView*> rows = view.rowViews();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2]->findChild<QLabel*>(QStringLiteral("rowName"))->text(), QStringLiteral("Side project"));
    for (MenuBarRowView* row : rows) {
        const RowState state = stateOf(row);
        EXPECT_EQ(state.caption, QStringLiteral("Not running"));
        // Joined with "or", so one expectation fails if any of the three shows.
        EXPECT_FALSE(state.runningTag || state.terminal || state.quit);
    }
    // Hovering a profile that does not run offers the terminal alone.
    hover(rows[1], true);
    const RowState hovered = stateOf(rows[1]);
    EXPECT_TRUE(hovered.terminal);
    EXPECT_FALSE(hovered.quit || hovered.runningTag);
}

TEST_F(MenuBarViewTest, ThreeRunningWithAddressesAndHover) {
    const QList<Profile> profiles = f.addProfiles(
        {QStringLiteral("Work"), QStringLiteral("Home"), QStringLiteral("Research"), QStringLiteral("Archive")});
    f.emails.found(profiles[0].desktopDir, QStringLiteral("ada@example.com"));
    f.runner.setRunning({profiles[0].id, profiles[1].id, profiles[2].id});
    // Started on the service and not through the view, so the footer's new title and tint show
    // that the view follows changes made elsewhere.
    f.keepAwake.start(60);
    const QList<MenuBarRowView*> rows = view.rowViews();
    ASSERT_EQ(rows.size(), 4);
    // Hovered before the grab, so that the picture and the check of the right edges include a row
    // with its buttons out.
    hover(rows[1], true);
    testsupport::grabForReview(view, QStringLiteral("menu-bar-three-running.png"));
    expectRowsInsideTheList(view);

    EXPECT_TRUE(child<QWidget>(view, "runningCount")->isVisible());
    EXPECT_EQ(child<QLabel>(view, "runningCountText")->text(), QStringLiteral("3 running"));
    EXPECT_TRUE(child<QPushButton>(view, "quitAllButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(view, "openAllButton")->isEnabled());
    EXPECT_EQ(child<FooterRow>(view, "keepAwakeButton")->text(), QStringLiteral("Keep Awake: On"));
    EXPECT_TRUE(child<FooterRow>(view, "keepAwakeButton")->tint().has_value());

    struct Expected {
        QString caption;
        bool runningTag, terminal, quit;
    };
    // The tag and the buttons share the right end of a row: a running row shows its tag until the
    // pointer is on it, then the terminal and quit buttons instead. The fourth row neither runs
    // nor is hovered, so it shows none of them.
    const QList<Expected> expected{
        {QStringLiteral("ada@example.com"), true, false, false},
        {QStringLiteral("Running"), false, true, true}, // under the pointer
        {QStringLiteral("Running"), true, false, false},
        {QStringLiteral("Not running"), false, false, false},
    };
    for (int index = 0; index < rows.size(); ++index) {
        const RowState state = stateOf(rows[index]);
        EXPECT_EQ(state.caption, expected[index].caption) << index;
        EXPECT_EQ(state.runningTag, expected[index].runningTag) << index;
        EXPECT_EQ(state.terminal, expected[index].terminal) << index;
        EXPECT_EQ(state.quit, expected[index].quit) << index;
    }

    // A change of the running set keeps the row under the pointer as it is.
    f.runner.setRunning({profiles[1].id});
    // Compares pointers: the row widget must be the same object as before, because a rebuilt one
    // would have lost its hover until the next enter event.
    EXPECT_EQ(view.rowViews()[1], rows[1]);
    EXPECT_TRUE(rows[1]->hovered());
    EXPECT_EQ(child<QLabel>(view, "runningCountText")->text(), QStringLiteral("1 running"));
    hover(rows[1], false);
    // Home is still in the running set, so its tag returns as soon as the pointer leaves.
    EXPECT_TRUE(stateOf(rows[1]).runningTag);
}

TEST_F(MenuBarViewTest, LongNamesAndAddressesEndInAnEllipsis) {
    const QString longName = QStringLiteral("Quarterly planning with the research and the operations teams together");
    const QString longAddress = QStringLiteral("a.very.long.address.for.the.planning.team@example.com");
    const QList<Profile> profiles = f.addProfiles({longName, QStringLiteral("Home")});
    f.emails.found(profiles[0].desktopDir, longAddress);
    f.runner.setRunning({profiles[0].id});
    // Both states are tried because the tag and the buttons leave different widths for the text,
    // and the shortening has to fit each of them.
    for (const bool hovered : {false, true}) {
        SCOPED_TRACE(hovered ? "under the pointer" : "with its Running tag");
        MenuBarRowView* row = view.rowViews()[0];
        hover(row, hovered);
        testsupport::grabForReview(view, hovered ? QStringLiteral("menu-bar-long-name-hovered.png")
                                                 : QStringLiteral("menu-bar-long-name.png"));
        expectRowsInsideTheList(view);
        struct Expected {
            const char* label;
            QString whole;
        };
        for (const Expected& expected : {Expected{"rowName", longName}, Expected{"rowCaption", longAddress}}) {
            SCOPED_TRACE(expected.label);
            auto* label = row->findChild<QLabel*>(QString::fromLatin1(expected.label));
            ASSERT_TRUE(label);
            EXPECT_TRUE(label->text().endsWith(QStringLiteral("…"))) << label->text().toStdString();
            // Ending in an ellipsis is not enough: the shortened text, measured in the label's own
            // font, must also fit the space inside its margins.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
            // The tooltip holds the full text, so nothing is lost by the shortening.
            EXPECT_EQ(label->toolTip(), expected.whole);
        }
    }
    // A name that fits is shown whole.
    auto* home = view.rowViews()[1]->findChild<QLabel*>(QStringLiteral("rowName"));
    EXPECT_EQ(home->text(), QStringLiteral("Home"));
    // An unshortened name gets no tooltip, as it would only repeat the label.
    EXPECT_TRUE(home->toolTip().isEmpty());
}

// A profile's name arrives from other machines and an address from Claude's own files: both show as the characters
// they are, on the row and in the tooltip of a shortened one, running or not.
TEST_F(MenuBarViewTest, MarkupInNamesAndAddressesShowsAsText) {
    const QString sample = testsupport::markupSample(testsupport::home());
    const QList<Profile> profiles = f.addProfiles({sample, QStringLiteral("<b>Home</b>")});
    f.emails.found(profiles[0].desktopDir, sample);
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "running" : "not running");
        // Only the first profile changes state; the second stays stopped in both rounds, so its
        // name is checked on a row without a tag.
        f.runner.setRunning(running ? QSet<QUuid>{profiles[0].id} : QSet<QUuid>{});
        testsupport::grabForReview(view, QStringLiteral("menu-bar-markup.png"));
        EXPECT_GE(testsupport::expectShownAsText(view, sample), running ? 2 : 1);
        EXPECT_EQ(view.rowViews()[1]->findChild<QLabel*>(QStringLiteral("rowName"))->text(),
                  QStringLiteral("<b>Home</b>"));
        testsupport::expectShownAsText(view, QStringLiteral("<b>Home</b>"));
    }
}

// Each row is one line of name over one line of caption, whatever the name holds (a tab is a space, not a wide tab
// stop), beside its badge in any script, and its green "Running" reads on the window's background.
TEST_F(MenuBarViewTest, RowsShowTheNameOnOneLineAndARunningTagThatReads) {
    const QList<Profile> profiles =
        f.addProfiles({QStringLiteral("Work\nLaptop"), QStringLiteral("Home\r\nOffice\u2028B"),
                       QStringLiteral("Tab\tstop"), QStringLiteral("עברית Hebrew"), QStringLiteral("Plain")});
    // All five run, because the loop below asserts a visible tag on each row.
    f.runner.setRunning({profiles[0].id, profiles[1].id, profiles[2].id, profiles[3].id, profiles[4].id});
    testsupport::grabForReview(view, QStringLiteral("menu-bar-names-with-line-breaks.png"));
    const QStringList shown{QStringLiteral("Work Laptop"), QStringLiteral("Home Office B"), QStringLiteral("Tab stop"),
                            QStringLiteral("עברית Hebrew"), QStringLiteral("Plain")};
    const QList<MenuBarRowView*> rows = view.rowViews();
    ASSERT_EQ(rows.size(), 5);
    for (int index = 0; index < 5; ++index) {
        auto* name = rows[index]->findChild<QLabel*>(QStringLiteral("rowName"));
        EXPECT_EQ(name->text(), shown[index]);
        // The name's first ink stands at the label's leading edge, next to the badge, and it is no wider than its
        // words: a tab would stretch it to the next tab stop.
        const QList<std::pair<int, int>> ink = testsupport::inkColumnRuns(name->grab().toImage());
        ASSERT_FALSE(ink.isEmpty()) << index;
        EXPECT_LE(ink.first().first, 3) << index;
        // The three extra columns leave room for glyph edges: words measuring 80 may have ink up
        // to column 83.
        EXPECT_LE(ink.last().second, name->fontMetrics().horizontalAdvance(shown[index]) + 3) << index;
        // Every row as tall as the one whose name has no break.
        EXPECT_EQ(rows[index]->height(), rows[4]->height()) << index;
        // Two full lines must not fit: with a font height of 16 the label may be at most 31 high,
        // one less than two lines need.
        EXPECT_LE(name->height(), 2 * name->fontMetrics().height() - 1) << index;
        auto* tag = rows[index]->findChild<QLabel*>(QStringLiteral("runningTag"));
        ASSERT_TRUE(tag->isVisibleTo(rows[index]));
        EXPECT_GE(contrastRatio(tag->palette().color(QPalette::WindowText), view.palette().color(QPalette::Window)),
                  4.5);
    }
}

TEST_F(MenuBarViewTest, NothingLooksHoveredOnceTheWindowHidUnderThePointer) {
    f.addProfiles({QStringLiteral("Work"), QStringLiteral("Home")});
    auto* manage = child<FooterRow>(view, "manageProfilesButton");
    // The window must really be shown first, since hiding one that is not visible would send no
    // hide event to react to.
    view.show();
    // Escape with the pointer on a row, or a click on a footer entry: the window goes without a leave event.
    hover(view.rowViews()[0], true);
    hover(manage, true);
    // Makes sure the hover took effect; otherwise the checks after reopening would pass without
    // anything having been reset.
    ASSERT_TRUE(stateOf(view.rowViews()[0]).terminal);
    view.hide();
    view.show();
    testsupport::grabForReview(view, QStringLiteral("menu-bar-reopened.png"));
    EXPECT_FALSE(view.rowViews()[0]->hovered());
    EXPECT_FALSE(stateOf(view.rowViews()[0]).terminal);
    EXPECT_FALSE(manage->hovered());

    // Where the pointer is when it shows again still counts.
    hover(view.rowViews()[1], true);
    // The reset on hiding must not block later hovers, so a new enter event has to work as usual.
    EXPECT_TRUE(view.rowViews()[1]->hovered());
    EXPECT_TRUE(stateOf(view.rowViews()[1]).terminal);
}

TEST_F(MenuBarViewTest, ClicksReachTheirTargetsOnly) {
    const QList<Profile> profiles = f.addProfiles({QStringLiteral("Work"), QStringLiteral("Home")});
    f.runner.setRunning({profiles[0].id});
    view.show();
    MenuBarRowView* work = view.rowViews()[0];
    // The buttons show only under the pointer, and quit only for a running profile, so Work is
    // both running and hovered before they are clicked.
    hover(work, true);
    QTest::mouseClick(work->findChild<QToolButton*>(QStringLiteral("terminalButton")), Qt::LeftButton);
    QTest::mouseClick(work->findChild<QToolButton*>(QStringLiteral("quitButton")), Qt::LeftButton);
    EXPECT_EQ(f.actions, QStringList{"terminal Work"});
    // Clicking a button must not also count as a click on the row, which would add "open Work"
    // here.
    EXPECT_EQ(f.runner.calls, QStringList{"quit Work"});
    // Aimed at the body of a row that is not hovered, so its buttons are hidden and the click
    // lands on the row itself.
    QTest::mouseClick(view.rowViews()[1], Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(f.runner.calls, (QStringList{"quit Work", "open Home"}));

    QTest::mouseClick(child<QPushButton>(view, "openAllButton"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(view, "quitAllButton"), Qt::LeftButton);
    QTest::mouseClick(child<FooterRow>(view, "manageProfilesButton"), Qt::LeftButton);
    QTest::mouseClick(child<FooterRow>(view, "settingsButton"), Qt::LeftButton);
    QTest::mouseClick(child<FooterRow>(view, "quitAppButton"), Qt::LeftButton);
    EXPECT_EQ(f.runner.calls, (QStringList{"quit Work", "open Home", "openAll", "quitAll"}));
    EXPECT_EQ(f.actions, (QStringList{"terminal Work", "main window", "settings", "quit app"}));
}

TEST_F(MenuBarViewTest, KeepAwakeMenuFollowsTheState) {
    // The same menu object is used throughout, so the view has to refill it when the state
    // changes, not replace it.
    auto* menu = child<QMenu>(view, "keepAwakeMenu");
    const auto menuTitles = [menu] {
        QStringList list;
        for (const QAction* action : menu->actions())
            list.append(action->text());
        return list;
    };
    EXPECT_EQ(menuTitles(), (QStringList{"1 hour", "4 hours", "8 hours", "Until turned off"}));
    // Actions are fetched anew for each trigger because their positions shift: index 1 is "4
    // hours" while off, giving 240 minutes, but "1 hour" while on.
    menu->actions()[1]->trigger();
    EXPECT_EQ(f.keepAwake.starts, (QList<std::optional<int>>{240}));
    EXPECT_EQ(menuTitles(), (QStringList{"Turn Off", "1 hour", "4 hours", "8 hours", "Until turned off"}));
    EXPECT_EQ(child<FooterRow>(view, "keepAwakeButton")->text(), QStringLiteral("Keep Awake: On"));
    testsupport::grabForReview(view, QStringLiteral("menu-bar-keep-awake-on.png"));
    // Now that keep-awake is on, the first entry is "Turn Off".
    menu->actions()[0]->trigger();
    EXPECT_EQ(f.keepAwake.stops, 1);
    EXPECT_EQ(child<FooterRow>(view, "keepAwakeButton")->text(), QStringLiteral("Keep Awake"));
    EXPECT_FALSE(child<FooterRow>(view, "keepAwakeButton")->tint().has_value());
}

TEST_F(MenuBarViewTest, TheListGrowsUpTo340PointsThenScrolls) {
    f.addProfiles({QStringLiteral("One"), QStringLiteral("Two")});
    auto* list = child<QScrollArea>(view, "profileList");
    view.show();
    // Layout changes are posted as events; delivering them here settles the heights before they
    // are read.
    QCoreApplication::sendPostedEvents();
    const int twoRows = list->height();
    EXPECT_LT(twoRows, MenuBarView::maxListHeight);
    // A scroll bar whose maximum is 0 has nowhere to go, so the whole list is in view.
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);

    QStringList many;
    // Numbers 3 to 14 make twelve more profiles, fourteen with the first two.
    for (int index = 3; index <= 14; ++index)
        many.append(QStringLiteral("Profile %1").arg(index));
    const QList<Profile> added = f.addProfiles(many);
    // One row gets its Running tag, so the check of the right edges covers a tag next to a scroll
    // bar that is in use.
    f.runner.setRunning({added[0].id});
    QCoreApplication::sendPostedEvents();
    testsupport::grabForReview(view, QStringLiteral("menu-bar-long-list.png"));
    EXPECT_EQ(list->height(), MenuBarView::maxListHeight);
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.rowViews().size(), 14);
    expectRowsInsideTheList(view);

    // Removing profiles shrinks the window again.
    QList<Profile> profiles = f.store->profiles();
    // Keeps the first two profiles, the same ones measured at the start, so the height must return
    // to exactly that value.
    f.store->setProfiles(profiles.mid(0, 2));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(list->height(), twoRows);
}

} // namespace
