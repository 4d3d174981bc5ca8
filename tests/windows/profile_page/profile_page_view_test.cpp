#include "windows/profile_page/profile_page_view.h"

#include "profile_page/profile_page_fixture.h"
#include "hang_deadline.h"
#include "main_window_sizes.h"
#include "review.h"

#include "profiles/app_paths.h"
#include "ui/style/prominent_button.h"
#include "ui/style/window_style.h"
#include "markup_check.h"
#include "test_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

using namespace Qt::StringLiterals;

template <typename T> T* child(QWidget& parent, const QString& name) {
    T* found = parent.findChild<T*>(name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
}

bool shown(QWidget& page, const QString& name) {
    QWidget* widget = page.findChild<QWidget*>(name);
    return widget && widget->isVisibleTo(&page);
}

// The colour of a button's symbol as the button draws it now: its icon's most opaque pixel.
QColor symbolInk(QPushButton& button) {
    const QImage icon = button.icon()
                            .pixmap(button.iconSize(), button.isEnabled() ? QIcon::Normal : QIcon::Disabled)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    QRgb ink = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) > qAlpha(ink))
                ink = icon.pixel(x, y);
    return QColor::fromRgb(qRed(ink), qGreen(ink), qBlue(ink));
}

QStringList visibleButtonTitles(QWidget& parent) {
    QStringList titles;
    for (QPushButton* button : parent.findChildren<QPushButton*>()) {
        if (button->isVisibleTo(&parent))
            titles.append(button->text());
    }
    return titles;
}

class ProfilePageViewTest : public ::testing::Test, protected ProfilePageFixture {
protected:
    ProfilePageViewTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~ProfilePageViewTest() override { QLocale::setDefault(QLocale::system()); }

    // Shows the page at the size the main window gives it, with the keyboard, its background work done; false when
    // it never became the active window.
    bool showWithTheKeyboard(ProfilePageView& view) {
        view.resize(profilePageSize);
        view.show();
        view.activateWindow();
        if (!QTest::qWaitForWindowActive(&view))
            return false;
        background.drain();
        return true;
    }

    // Saves the page at the size the main window gives it, and the whole form at the width it has there, not just
    // what the scroll area shows.
    void review(ProfilePageView& view, const QString& name) {
        view.resize(profilePageSize);
        // Rows added since the last turn of the event loop are shown and laid out first.
        QCoreApplication::sendPostedEvents();
        grabForReview(view, name + QStringLiteral(".png"));
        grabForReview(*child<QWidget>(view, QStringLiteral("profileForm")), name + QStringLiteral("-form.png"));
    }
};

TEST_F(ProfilePageViewTest, StoppedProfile) {
    const Profile work =
        addProfile(QStringLiteral("Work"), {EnvVar{.key = QStringLiteral("LANG"), .value = QStringLiteral("C")}});
    const auto model = makeModel(work.id);
    ProfilePageView view(*model);
    view.resize(profilePageSize);
    view.show();

    // While measuring: "…" and the busy bar only.
    EXPECT_EQ(child<QLabel>(view, QStringLiteral("desktopFolderSize"))->text(), QStringLiteral("…"));
    EXPECT_TRUE(shown(view, QStringLiteral("usageBusy")));
    EXPECT_FALSE(shown(view, QStringLiteral("usageToday")));
    background.drain();
    EXPECT_FALSE(shown(view, QStringLiteral("usageBusy")));
    EXPECT_EQ(child<QLabel>(view, QStringLiteral("usageToday"))->text(), QStringLiteral("0 output · 0 input tokens"));

    EXPECT_EQ(child<QLabel>(view, QStringLiteral("headerStatus"))->text(), QStringLiteral("Not running"));
    EXPECT_FALSE(shown(view, QStringLiteral("headerEmail")));
    EXPECT_FALSE(shown(view, QStringLiteral("versionBanner")));
    EXPECT_FALSE(shown(view, QStringLiteral("runningIconHint")));
    EXPECT_FALSE(shown(view, QStringLiteral("forceQuitButton")));
    EXPECT_FALSE(shown(view, QStringLiteral("quitButton")));
    QPushButton* open = child<QPushButton>(view, QStringLiteral("openButton"));
    EXPECT_EQ(open->text(), QStringLiteral("Open Claude"));
    EXPECT_TRUE(open->isEnabled());
    EXPECT_EQ(child<QLabel>(view, QStringLiteral("desktopFolderPath"))->text(), paths::homeRelative(work.desktopDir));
    EXPECT_TRUE(child<QLabel>(view, QStringLiteral("desktopFolderPath"))->text().startsWith(u'~'));
    EXPECT_EQ(child<QLabel>(view, QStringLiteral("shellCommand"))->text(), QStringLiteral("claude-work"));
    EXPECT_EQ(child<QPushButton>(view, QStringLiteral("dockButton"))->text(), QStringLiteral("Add to Dock"));
    // Symbols stand clear of their titles, and the prominent button's title reads on its fill.
    EXPECT_GE(iconTextGap(*child<QPushButton>(view, QStringLiteral("dockButton"))), 5);
    EXPECT_GE(iconTextGap(*child<QPushButton>(view, QStringLiteral("terminalButton"))), 5);
    EXPECT_GE(textContrast(*child<QPushButton>(view, QStringLiteral("openButton"))), 4.5);
    for (const char* name :
         {"copyPluginsMenu", "copyExtensionsMenu", "copySetupMenu", "copySessionsMenu", "duplicateButton"})
        EXPECT_TRUE(child<QPushButton>(view, QString::fromLatin1(name))->isEnabled()) << name;
    // With no other profile a copy-from menu still opens to something: an entry that says so and does nothing.
    for (const char* name : {"copyPluginsMenu", "copyExtensionsMenu", "copySetupMenu", "copySessionsMenu"}) {
        QMenu* menu = child<QPushButton>(view, QString::fromLatin1(name))->menu();
        emit menu->aboutToShow();
        ASSERT_EQ(menu->actions().size(), 1) << name;
        EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("No other profiles"));
        EXPECT_FALSE(menu->actions()[0]->isEnabled());
        menu->adjustSize();
        grabForReview(*menu, QStringLiteral("profile-page-%1-empty.png").arg(QString::fromLatin1(name)));
    }
    // The badge style shows the colour and symbol rows; Claude's own icon hides them.
    EXPECT_TRUE(shown(view, QStringLiteral("colorDot:orange")));
    review(view, QStringLiteral("profile-page-stopped"));

    child<QPushButton>(view, QStringLiteral("dockIcon:claude"))->click();
    EXPECT_EQ(store->profile(work.id)->dockIcon, DockIconStyle::claude);
    EXPECT_FALSE(shown(view, QStringLiteral("colorDot:orange")));
    EXPECT_TRUE(child<QLabel>(view, QStringLiteral("dockIconCaption"))
                    ->text()
                    .startsWith(QStringLiteral("Dock and ⌘-Tab show Claude's own icon")));

    open->click();
    EXPECT_EQ(engine.calls, QStringList{QStringLiteral("open Work")});
    engine.set({}, {work.id});
    QPushButton* starting = child<QPushButton>(view, QStringLiteral("openButton"));
    EXPECT_EQ(starting->text(), QStringLiteral("Starting…"));
    EXPECT_FALSE(starting->isEnabled());
}

// Every text of the page reads at 4.5:1 where it is drawn, at the size the main window gives it, the coloured and
// secondary ones included: the header's "Running" and address, the sizes and paths of the folders, the usage, the
// hints and the footers of the sections.
TEST_F(ProfilePageViewTest, EveryTextReadsWhereItIsDrawn) {
    Profile work = addProfile(QStringLiteral("Client Work"));
    work.env = {EnvVar{.key = QStringLiteral("HTTPS_PROXY"), .value = QStringLiteral("http://proxy:3128")}};
    store->update(work);
    emails.found(work.desktopDir, QStringLiteral("ada@example.org"));
    sizes = {{work.desktopDir, 1'234'567'890}, {work.codeDir, 45'678'901}};
    usages = {{work.codeDir, {12'345, 1'234'567, 98'765, 9'876'543}}};
    engine.set({work.id}, {}, {work.id});
    const auto model = makeModel(work.id);
    ProfilePageView view(*model);
    view.resize(profilePageSize);
    view.show();
    background.drain();
    review(view, QStringLiteral("profile-page-contrast"));
    ASSERT_EQ(child<QLabel>(view, QStringLiteral("headerStatus"))->text(), QStringLiteral("Running"));

    // The form is measured whole, as it scrolls; what stands outside it, as the page shows it.
    QWidget* form = child<QWidget>(view, QStringLiteral("profileForm"));
    int measured = 0;
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&view) || label->text().isEmpty())
            continue;
        QWidget& drawnIn = form->isAncestorOf(label) ? *form : static_cast<QWidget&>(view);
        const qreal ratio = drawnTextContrast(drawnIn, *label);
        EXPECT_GE(ratio, 4.5) << label->objectName().toStdString() << " “" << label->text().left(40).toStdString()
                              << "”";
        ++measured;
    }
    EXPECT_GE(measured, 15);
}

TEST_F(ProfilePageViewTest, RunningProfileWithUsageAndSizes) {
    Profile work = addProfile(QStringLiteral("Client Work"));
    work.symbol = QStringLiteral("briefcase.fill");
    work.color = ProfileColor::blue;
    work.notes = QStringLiteral("Only for the client's repositories.");
    work.env = {EnvVar{.key = QStringLiteral("HTTPS_PROXY"), .value = QStringLiteral("http://proxy:3128")}};
    store->update(work);
    addProfile(QStringLiteral("Personal"));
    emails.found(work.desktopDir, QStringLiteral("ada@example.org"));
    sizes = {{work.desktopDir, 1'234'567'890}, {work.codeDir, 45'678'901}};
    usages = {{work.codeDir, {12'345, 1'234'567, 98'765, 9'876'543}}};
    engine.set({work.id}, {}, {work.id});
    const auto model = makeModel(work.id);
    model->setGitName(QStringLiteral("Ada Lovelace"));
    ProfilePageView view(*model);
    view.resize(profilePageSize);
    view.show();
    background.drain();

    EXPECT_TRUE(shown(view, QStringLiteral("versionBanner")));
    EXPECT_EQ(child<QLabel>(view, QStringLiteral("headerStatus"))->text(), QStringLiteral("Running"));
    EXPECT_EQ(child<QLabel>(view, QStringLiteral("headerEmail"))->text(), QStringLiteral("ada@example.org"));
    EXPECT_TRUE(shown(view, QStringLiteral("bringToFrontButton")));
    EXPECT_TRUE(shown(view, QStringLiteral("quitButton")));
    EXPECT_FALSE(shown(view, QStringLiteral("openButton")));
    EXPECT_TRUE(shown(view, QStringLiteral("forceQuitButton")));
    EXPECT_TRUE(shown(view, QStringLiteral("runningIconHint")));
    // The hint is a warning in orange: it reads on the box it stands in, as small text must, at 4.5:1.
    auto* hint = child<QWidget>(view, QStringLiteral("runningIconHint"))->findChild<QLabel*>();
    QWidget* box = hint;
    while (box && !box->autoFillBackground())
        box = box->parentWidget();
    ASSERT_TRUE(hint && box);
    EXPECT_GE(contrastRatio(hint->palette().color(QPalette::WindowText), box->palette().color(QPalette::Window)), 4.5);
    EXPECT_EQ(child<QLabel>(view, QStringLiteral("usageToday"))->text(),
              QStringLiteral("12,345 output · 1,234,567 input tokens"));
    EXPECT_EQ(child<QLabel>(view, QStringLiteral("usageWeek"))->text(),
              QStringLiteral("98,765 output · 9,876,543 input tokens"));
    EXPECT_NE(child<QLabel>(view, QStringLiteral("desktopFolderSize"))->text(), QStringLiteral("…"));
    EXPECT_NE(child<QLabel>(view, QStringLiteral("codeFolderSize"))->text(), QStringLiteral("…"));
    EXPECT_EQ(child<QLineEdit>(view, QStringLiteral("gitNameField"))->text(), QStringLiteral("Ada Lovelace"));
    for (const char* name : {"copyPluginsMenu", "copyExtensionsMenu", "copySessionsMenu", "duplicateButton"})
        EXPECT_FALSE(child<QPushButton>(view, QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(child<QPushButton>(view, QStringLiteral("copySetupMenu"))->isEnabled());
    EXPECT_TRUE(child<QPushButton>(view, QStringLiteral("dockButton"))->isEnabled());
    EXPECT_TRUE(child<QPushButton>(view, QStringLiteral("launcherButton"))->isEnabled());
    review(view, QStringLiteral("profile-page-running"));

    // The Dock button offers what the Dock holds; a Dock action's tick redraws it at once.
    dockEntries = {QStringLiteral("/Applications/Claude Client Work.app")};
    model->raiseDockTick();
    QPushButton* dock = child<QPushButton>(view, QStringLiteral("dockButton"));
    EXPECT_EQ(dock->text(), QStringLiteral("Remove from Dock"));
    QSignalSpy removeFromDock(model.get(), &ProfilePageModel::removeFromDockRequested);
    dock->click();
    EXPECT_EQ(removeFromDock.size(), 1);
    dockEntries.clear();
    model->raiseDockTick();
    EXPECT_EQ(dock->text(), QStringLiteral("Add to Dock"));
    // While a Dock or launcher action waits for its turn or runs, neither button takes another click.
    QPushButton* launcher = child<QPushButton>(view, QStringLiteral("launcherButton"));
    model->setDockBusy(true);
    EXPECT_FALSE(dock->isEnabled());
    EXPECT_FALSE(launcher->isEnabled());
    model->setDockBusy(false);
    EXPECT_TRUE(dock->isEnabled());
    EXPECT_TRUE(launcher->isEnabled());
    // Enabled again, each symbol is drawn in the button's enabled text colour, not the grey it had while disabled.
    for (QPushButton* button : {dock, launcher}) {
        const QColor expected = button->palette().color(QPalette::Active, QPalette::ButtonText);
        EXPECT_TRUE(near(symbolInk(*button).rgb(), expected, 8))
            << button->objectName().toStdString() << ": " << symbolInk(*button).name().toStdString();
    }

    // The copy-from menus list the other profiles, a long name shortened in its middle and whole in its tooltip;
    // choosing one asks for the copy into this profile.
    const QString longName = u"Client "_s + QString(76, u'x') + u" Archive"_s;
    const Profile archive = addProfile(longName);
    QMenu* plugins = child<QPushButton>(view, QStringLiteral("copyPluginsMenu"))->menu();
    emit plugins->aboutToShow();
    ASSERT_EQ(plugins->actions().size(), 2);
    const QString shown = plugins->actions()[1]->text();
    EXPECT_TRUE(shown.startsWith(u"Client "_s) && shown.endsWith(u" Archive"_s) && shown.contains(u'…'))
        << shown.toStdString();
    EXPECT_EQ(plugins->actions()[1]->toolTip(), longName);
    EXPECT_LE(plugins->sizeHint().width(), 400);
    store->remove(archive.id);
    // The copy-from menus list the other profiles; choosing one asks for the copy into this profile.
    QSignalSpy setup(model.get(), &ProfilePageModel::copySetupRequested);
    QMenu* menu = child<QPushButton>(view, QStringLiteral("copySetupMenu"))->menu();
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Personal"));
    menu->actions()[0]->trigger();
    ASSERT_EQ(setup.size(), 1);
    EXPECT_EQ(setup[0][1].value<Profile>().id, work.id);

    child<QPushButton>(view, QStringLiteral("quitButton"))->click();
    child<QPushButton>(view, QStringLiteral("restartToUpdateButton"))->click();
    child<QPushButton>(view, QStringLiteral("forceQuitButton"))->click();
    EXPECT_EQ(engine.calls, (QStringList{QStringLiteral("quit Client Work"), QStringLiteral("restart Client Work"),
                                         QStringLiteral("forceQuit Client Work")}));
}

TEST_F(ProfilePageViewTest, IsolationCheckWithOneFailingLine) {
    const Profile work = addProfile(QStringLiteral("Work"));
    const auto model = makeModel(work.id);
    ProfilePageView view(*model);
    view.resize(profilePageSize);
    view.show();
    background.drain();
    checkResult = {
        {.ok = true,
         .title = QStringLiteral("Folders are unique"),
         .detail = QStringLiteral("No other profile uses either folder.")},
        {.ok = false,
         .title = QStringLiteral("Folders are not nested"),
         .detail = QStringLiteral("Inside “Outer”'s folder.")},
        {.ok = true, .title = QStringLiteral("Desktop folder writable"), .detail = QStringLiteral("~/inner")},
    };
    EXPECT_TRUE(view.findChildren<QWidget*>(QStringLiteral("checkLine:ok")).isEmpty());
    child<QPushButton>(view, QStringLiteral("verifyIsolationButton"))->click();
    EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("checkLine:ok")).size(), 2);
    const QList<QWidget*> failed = view.findChildren<QWidget*>(QStringLiteral("checkLine:failed"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0]->findChild<QLabel*>(QStringLiteral("checkTitle"))->text(),
              QStringLiteral("Folders are not nested"));
    EXPECT_EQ(failed[0]->findChild<QLabel*>(QStringLiteral("checkDetail"))->text(),
              QStringLiteral("Inside “Outer”'s folder."));
    review(view, QStringLiteral("profile-page-isolation-check"));
}

TEST_F(ProfilePageViewTest, TypingKeepsTheCursorWhileEveryKeystrokeIsSaved) {
    const Profile work =
        addProfile(QStringLiteral("Work"), {EnvVar{.key = QStringLiteral("A"), .value = QStringLiteral("1")}});
    const auto model = makeModel(work.id);
    ProfilePageView view(*model);
    view.show();

    QLineEdit* name = child<QLineEdit>(view, QStringLiteral("nameField"));
    name->setCursorPosition(2);
    QTest::keyClicks(name, QStringLiteral("xy"));
    EXPECT_EQ(store->profile(work.id)->name, QStringLiteral("Woxyrk"));
    EXPECT_EQ(name->cursorPosition(), 4);

    child<QPushButton>(view, QStringLiteral("addVariableButton"))->click();
    const QList<EnvVar> env = store->profile(work.id)->env;
    ASSERT_EQ(env.size(), 2);
    QWidget* row = child<QWidget>(view, QStringLiteral("envRow:") + env[1].id.toString(QUuid::WithoutBraces));
    QLineEdit* key = row->findChild<QLineEdit*>(QStringLiteral("envKey"));
    QTest::keyClicks(key, QStringLiteral("LANG"));
    EXPECT_EQ(store->profile(work.id)->env[1].key, QStringLiteral("LANG"));
    // The same field took every keystroke: the row was kept, not rebuilt.
    EXPECT_EQ(row->findChild<QLineEdit*>(QStringLiteral("envKey")), key);
    EXPECT_EQ(key->cursorPosition(), 4);

    // Removing the first row leaves the second one the same widget.
    QWidget* first = child<QWidget>(view, QStringLiteral("envRow:") + env[0].id.toString(QUuid::WithoutBraces));
    first->findChild<QToolButton*>(QStringLiteral("envRemove"))->click();
    EXPECT_EQ(store->profile(work.id)->env.size(), 1);
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("envRow:") + env[1].id.toString(QUuid::WithoutBraces)), row);
    EXPECT_FALSE(first->isVisibleTo(&view));

    QTest::keyClicks(child<QLineEdit>(view, QStringLiteral("gitEmailField")), QStringLiteral("a@b"));
    EXPECT_EQ(model->gitEmail(), QStringLiteral("a@b"));

    // Everything but the git fields and the removal went through one pending apply.
    ASSERT_TRUE(timers.fireLatest());
    EXPECT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0].first.name, QStringLiteral("Woxyrk"));
}

TEST_F(ProfilePageViewTest, LongNamesEndInAnEllipsisAndEverySectionStaysWithinReach) {
    const auto nameOf = [](int length) {
        QString name;
        while (name.size() < length)
            name += QStringLiteral("Planning ");
        name.truncate(length);
        return name;
    };
    struct Case {
        QString name;
        bool shortened;
        const char* review;
    };
    for (const Case& given :
         {Case{QStringLiteral("Work"), false, "profile-page-name-short"},
          Case{nameOf(63), true, "profile-page-name-63"}, Case{nameOf(250), true, "profile-page-name-250"}}) {
        SCOPED_TRACE(given.name.size());
        const Profile profile = addProfile(given.name);
        const auto model = makeModel(profile.id);
        ProfilePageView view(*model);
        background.drain();
        review(view, QString::fromLatin1(given.review));

        auto* header = child<QLabel>(view, QStringLiteral("headerName"));
        // The name is the page's title, larger than a sheet's.
        EXPECT_GT(header->font().pointSizeF(), window_style::title2(view.font()).pointSizeF());
        auto* command = child<QLabel>(view, QStringLiteral("shellCommand"));
        if (given.shortened) {
            EXPECT_TRUE(header->text().endsWith(QStringLiteral("…"))) << header->text().toStdString();
            EXPECT_EQ(header->toolTip(), given.name);
        } else {
            // What fits is shown whole: nothing is shortened before it must be.
            EXPECT_EQ(header->text(), given.name);
            EXPECT_EQ(command->text(), QStringLiteral("claude-work"));
            EXPECT_TRUE(header->toolTip().isEmpty());
        }
        EXPECT_LE(header->fontMetrics().horizontalAdvance(header->text()), header->contentsRect().width());
        EXPECT_LE(command->fontMetrics().horizontalAdvance(command->text()), command->contentsRect().width());

        // The form keeps its column and stays clear of the scroll bar, Copy included.
        auto* scroll = child<QScrollArea>(view, QStringLiteral("profilePageScroll"));
        const int viewportRight = scroll->viewport()->width();
        for (const char* part : {"pageHeader", "appearanceSection", "environmentSection", "shortcutsSection",
                                 "manageSection", "copyCommandButton", "nameField", "removeProfileButton"}) {
            QWidget* widget = child<QWidget>(view, QString::fromLatin1(part));
            EXPECT_LE(widget->mapTo(scroll->viewport(), QPoint(widget->width(), 0)).x(), viewportRight) << part;
            EXPECT_LE(widget->width(), 560) << part;
        }
        // Copy copies the whole command.
        child<QPushButton>(view, QStringLiteral("copyCommandButton"))->click();
        ASSERT_FALSE(copied.isEmpty());
        EXPECT_EQ(copied.constLast(), model->shellCommand());
    }
}

// A data folder's path may hold a name too long for a line and with nowhere to break it: the path shortens in the
// middle, the form keeps its column, and the tooltip holds the path whole.
TEST_F(ProfilePageViewTest, ALongFolderPathShortensInTheMiddleWithinTheForm) {
    Profile work = addProfile(QStringLiteral("Work"));
    work.desktopDir = home() + QStringLiteral("/Documents/ClaudeProfiles/EngineeringPlatformInfrastructureTeamWork_"
                                              "ClaudeDesktopData_RestoredFromBackup_2026_12_18_QuarterlyPlanning");
    store->update(work);
    const auto model = makeModel(work.id);
    ProfilePageView view(*model);
    background.drain();
    review(view, QStringLiteral("profile-page-long-folder-path"));

    auto* path = child<QLabel>(view, QStringLiteral("desktopFolderPath"));
    auto* scroll = child<QScrollArea>(view, QStringLiteral("profilePageScroll"));
    ASSERT_TRUE(path && scroll);
    const QString whole = paths::homeRelative(work.desktopDir);
    EXPECT_TRUE(path->text().startsWith(QStringLiteral("~/Documents/"))) << path->text().toStdString();
    EXPECT_TRUE(path->text().endsWith(QStringLiteral("Planning"))) << path->text().toStdString();
    EXPECT_TRUE(path->text().contains(QStringLiteral("…"))) << path->text().toStdString();
    EXPECT_EQ(path->toolTip().toStdString(), whole.toStdString());
    EXPECT_LE(path->mapTo(scroll->viewport(), QPoint(path->width(), 0)).x(), scroll->viewport()->width());
    EXPECT_LE(child<QWidget>(view, QStringLiteral("foldersSection"))->width(), 560);
}

TEST_F(ProfilePageViewTest, EnvironmentKeysTakeTheirFullWidth) {
    Profile work = addProfile(QStringLiteral("Work"));
    const auto model = makeModel(work.id);
    model->setGitName(QStringLiteral("Ada Lovelace"));
    model->setGitEmail(QStringLiteral("ada@example.org"));
    ProfilePageView view(*model);
    view.resize(profilePageSize);
    background.drain();
    grabForReview(view, QStringLiteral("profile-page-environment.png"));

    const QList<QLineEdit*> keys = view.findChildren<QLineEdit*>(QStringLiteral("envKey"));
    ASSERT_FALSE(keys.isEmpty());
    for (QLineEdit* key : keys) {
        SCOPED_TRACE(key->text().toStdString());
        EXPECT_EQ(key->width(), 170);
        EXPECT_LT(key->fontMetrics().horizontalAdvance(key->text()), key->width() - 12);
    }
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(),
                            [](QLineEdit* key) { return key->text() == QStringLiteral("GIT_COMMITTER_NAME"); }));
}

// A button pressed from the keyboard that goes away or changes with the state it changed must not hand the focus to
// a field or switch: the keys typed next would change a stored field the user never clicked.
TEST_F(ProfilePageViewTest, KeysTypedAfterAStateChangingButtonChangeNoStoredField) {
    struct Case {
        const char* name;
        const char* button;
        bool running;
        bool outdated;
        // The states the engine goes through after the press: stopped, pending or running.
        QStringList states;
    };
    const QList<Case> cases{
        {"Open", "openButton", false, false, {u"pending"_s, u"running"_s}},
        {"Quit", "quitButton", true, false, {u"stopped"_s}},
        {"Restart to Update", "restartToUpdateButton", true, true, {u"stopped"_s, u"pending"_s, u"running"_s}},
        {"Restart to Apply the New Icon",
         "restartToApplyIconButton",
         true,
         false,
         {u"stopped"_s, u"pending"_s, u"running"_s}},
        {"running to stopped", "bringToFrontButton", true, false, {u"stopped"_s}},
        {"Force Quit", "forceQuitButton", true, false, {u"stopped"_s}},
    };
    for (const Case& given : cases) {
        SCOPED_TRACE(given.name);
        const Profile work =
            addProfile(QString::fromLatin1(given.name), {EnvVar{.key = u"GIT_AUTHOR_NAME"_s, .value = u"Ada"_s},
                                                         EnvVar{.key = u"LANG"_s, .value = u"C"_s}});
        engine.set(given.running ? QSet{work.id} : QSet<QUuid>{}, {}, given.outdated ? QSet{work.id} : QSet<QUuid>{});
        const auto model = makeModel(work.id);
        ProfilePageView view(*model);
        ASSERT_TRUE(showWithTheKeyboard(view));

        auto* button = child<QPushButton>(view, QString::fromLatin1(given.button));
        ASSERT_TRUE(button && button->isVisible());
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
        QTest::keyClick(button, Qt::Key_Space);
        for (const QString& state : given.states) {
            engine.set(state == u"running"_s ? QSet{work.id} : QSet<QUuid>{},
                       state == u"pending"_s ? QSet{work.id} : QSet<QUuid>{});
        }

        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(view.isAncestorOf(focused));
        EXPECT_EQ(qobject_cast<QLineEdit*>(focused), nullptr) << focused->objectName().toStdString();
        EXPECT_EQ(qobject_cast<QCheckBox*>(focused), nullptr) << focused->objectName().toStdString();
        const Profile before = *store->profile(work.id);
        for (const Qt::Key key : {Qt::Key_W, Qt::Key_Space, Qt::Key_Backspace})
            QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(*store->profile(work.id), before);
        engine.calls.clear();
    }
}

// Tab to a variable's minus button and press Space, or type in a variable and click its minus button: the variable
// goes, and the focus lands on the minus button in its place (the row below, else the row above, else "Add
// Variable"), never in another variable's field, where the next key typed would rename or change it.
TEST_F(ProfilePageViewTest, RemovingAVariableLeavesTheFocusWhereNoKeyChangesAnother) {
    struct Case {
        const char* what;
        QStringList keys;
        QString removed;
        bool byMouse;
        // The variable whose minus button has the focus afterwards; empty for "Add Variable".
        QString focusedRow;
    };
    const QList<Case> cases{
        {"first of three, from the keys", {u"A"_s, u"B"_s, u"C"_s}, u"A"_s, false, u"B"_s},
        {"middle, from the keys", {u"A"_s, u"B"_s, u"C"_s}, u"B"_s, false, u"C"_s},
        {"last, from the keys", {u"A"_s, u"B"_s, u"C"_s}, u"C"_s, false, u"B"_s},
        {"the only one, from the keys", {u"A"_s}, u"A"_s, false, {}},
        {"first of two, clicked while typing in it", {u"A"_s, u"B"_s}, u"A"_s, true, u"B"_s},
    };
    for (const Case& given : cases) {
        SCOPED_TRACE(given.what);
        QList<EnvVar> env;
        for (const QString& key : given.keys)
            env.append(EnvVar{.key = key, .value = key.toLower()});
        const Profile work = addProfile(QString::fromLatin1(given.what), env);
        const auto model = makeModel(work.id);
        ProfilePageView view(*model);
        ASSERT_TRUE(showWithTheKeyboard(view));
        const auto rowOf = [&](const QString& key) -> QWidget* {
            const QList<EnvVar> stored = store->profile(work.id)->env;
            for (const EnvVar& var : stored) {
                if (var.key == key)
                    return view.findChild<QWidget*>(u"envRow:"_s + var.id.toString(QUuid::WithoutBraces));
            }
            return nullptr;
        };
        QWidget* row = rowOf(given.removed);
        ASSERT_TRUE(row);
        auto* value = row->findChild<QLineEdit*>(u"envValue"_s);
        auto* minus = row->findChild<QToolButton*>(u"envRemove"_s);
        QWidget* expected = given.focusedRow.isEmpty()
                                ? child<QWidget>(view, u"addVariableButton"_s)
                                : rowOf(given.focusedRow)->findChild<QToolButton*>(u"envRemove"_s);
        ASSERT_TRUE(expected);

        value->setFocus(Qt::MouseFocusReason);
        if (given.byMouse) {
            QTest::keyClicks(value, u"x"_s);
            QTest::mouseClick(minus, Qt::LeftButton);
        } else {
            QTest::keyClick(value, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), minus) << "Tab from the value goes to its minus button";
            QTest::keyClick(minus, Qt::Key_Space);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return store->profile(work.id)->env.size() == given.keys.size() - 1; },
                                    hangDeadlineMs));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused, expected) << focused->objectName().toStdString();
        // The variables as stored, in a form a failure prints.
        const auto variables = [&] {
            const QList<EnvVar> stored = store->profile(work.id)->env;
            QStringList shown;
            for (const EnvVar& var : stored)
                shown.append(var.key + u'=' + var.value);
            return shown.join(u", "_s).toStdString();
        };
        const std::string before = variables();
        for (const Qt::Key key : {Qt::Key_X, Qt::Key_Backspace, Qt::Key_Delete})
            QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(variables(), before);
    }
}

// Names, notes, variables and addresses arrive from other machines and other programs: the page and its menus show them
// as the characters they are.
TEST_F(ProfilePageViewTest, MarkupInTheProfileShowsAsText) {
    const QString sample = markupSample(home());
    Profile work = addProfile(sample, {EnvVar{.key = sample, .value = sample}});
    work.notes = sample;
    store->update(work);
    addProfile(sample);
    emails.found(work.desktopDir, sample);
    engine.set({work.id});
    const auto model = makeModel(work.id);
    ProfilePageView view(*model);
    review(view, QStringLiteral("profile-page-markup"));
    // The header's name, the address and the other profile in each copy-from menu, with its tooltip.
    EXPECT_GE(expectShownAsText(view, sample), 4);
}

TEST_F(ProfilePageViewTest, MissingProfileShowsNothing) {
    const auto model = makeModel(QUuid::createUuid());
    ProfilePageView view(*model);
    view.show();
    EXPECT_FALSE(shown(view, QStringLiteral("profilePageScroll")));
    EXPECT_TRUE(visibleButtonTitles(view).isEmpty());
}

} // namespace
