#include "journey_fixture.h"

#include "runtime/app_copy/launcher_app.h"
#include "runtime/dock/dock_pinning.h"
#include "platform/tools.h"
#include "platform/file_ops.h"
#include "platform/menu_entries.h"
#include "profiles/app_paths.h"
#include "runtime/dock/dock_list.h"
#include "windows/profile_page/profile_edit_applier.h"
#include "windows/profile_page/profile_page_model.h"
#include "setup/agents/setup_kind.h"
#include "setup/mcp/mcp_target.h"
#include "runtime/dock/profile_dock_entries.h"
#include "runtime/shell/shell_wrappers.h"
#include "platform/property_list.h"
#include "profiles/app_settings.h"
#include "profiles/profile_store.h"
#include "runtime/app_copy/runtime_manager.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/engine/engine.h"
#include "ui/segmented_picker/segmented_picker.h"
#include "windows/main/root_model.h"
#include "windows/main/root_view.h"
#include "windows/profile_page/profile_page_view.h"
#include "windows/setup/add_mcp_sheet.h"
#include "windows/setup/setup_window.h"

#include "fixture_app.h"
#include "hang_deadline.h"
#include "test_home.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <set>
#include <vector>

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
        ASSERT_TRUE(QTest::qWaitFor([this] { return page() != nullptr; }, testsupport::hangDeadlineMs));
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

    // Opens the profile's setup window from the page's summary and shows the tab; gives the tab's pane.
    QWidget* setupPane(int tab) {
        const QString id = work.id.toString(QUuid::WithoutBraces);
        QWidget* window = router().window(u"setup/"_s + id);
        if (!window) {
            EXPECT_TRUE(press(u"manage"_s));
            window = openWindow(u"setup/"_s + id);
        }
        auto* tabs = window ? window->findChild<SegmentedPicker*>(u"tabs"_s) : nullptr;
        if (!tabs)
            return nullptr;
        QTest::mouseClick(tabs->segment(tab), Qt::LeftButton);
        const QString name = QStringList{u"Agents"_s, u"Commands"_s, u"MCP Servers"_s}.at(tab) + id;
        QWidget* pane = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (pane = window->findChild<QWidget*>(name)) && pane->isVisible(); },
                                    testsupport::hangDeadlineMs));
        return pane;
    }

    // Whether the page shows that button now.
    bool shows(const QString& name) const {
        auto* button = page()->findChild<QAbstractButton*>(name);
        return button && button->isVisibleTo(main);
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

    ASSERT_TRUE(QTest::qWaitFor([this] { return press(u"bringToFrontButton"_s); }, testsupport::hangDeadlineMs));
    EXPECT_EQ(engine().running().value(work.id).processIdentifier, pid);

    ASSERT_TRUE(press(u"quitButton"_s));
    EXPECT_TRUE(waitUntilQuit(work));
    EXPECT_TRUE(QTest::qWaitFor([this] { return page()->findChild<QAbstractButton*>(u"openButton"_s); },
                                testsupport::hangDeadlineMs));
}

TEST_F(ProfilePageJourney, TheShortcutsCopyTheCommandAndMakeTheLauncherAndTheDockTile) {
    if (ranElsewhere())
        return;
    ASSERT_TRUE(press(u"copyCommandButton"_s));
    EXPECT_TRUE(desktop().clipboard.contains(u"claude-work"_s)) << desktop().clipboard.toStdString();

    ASSERT_TRUE(press(u"launcherButton"_s));
    ASSERT_TRUE(QTest::qWaitFor([this] { return findLauncher(work).has_value(); }, testsupport::hangDeadlineMs));

    ASSERT_TRUE(press(u"dockButton"_s));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dockEntries(work).isEmpty(); }, testsupport::hangDeadlineMs));
    ASSERT_TRUE(press(u"dockButton"_s));
    EXPECT_TRUE(QTest::qWaitFor([this] { return dockEntries(work).isEmpty(); }, testsupport::hangDeadlineMs));
    EXPECT_TRUE(main->isVisible());
}

// Users remove a variable to revoke a key: once removed on the page, neither the profile's shell command nor its copy
// of Claude may pass it on, and the next Claude does not get it.
TEST_F(ProfilePageJourney, AVariableRemovedOnThePageNoLongerReachesTheProfilesClaude) {
    if (ranElsewhere())
        return;
    // Each profile then runs its own copy of Claude, whose launch script reads the copy's variables.
    AppSettings::shared().setUseProfileIcons(true);
    ProfilePageModel& model = page()->model();
    model.addEnvVar();
    const QUuid var = stored(work.id).value().env.last().id;
    model.setEnvKey(var, u"FOO_SECRET"_s);
    model.setEnvValue(var, u"old-secret"_s);
    const QString wrapper = paths::binURL() + u'/' + claudeCommandName(work, {work});
    const QString config = RuntimeManager::copyFolder(work) + u"/profile.sh"_s;
    // Whether the wrapper and, once there is one, the copy's variables carry the secret, with no apply pending.
    const auto carried = [&] {
        const bool inConfig = files::exists(config) && testsupport::readFile(config).contains("old-secret");
        return testsupport::readFile(wrapper).contains("old-secret") || inConfig;
    };
    const auto environmentOfNextClaude = [&] {
        EXPECT_TRUE(press(u"openButton"_s));
        EXPECT_TRUE(waitUntilRunning(work)) << engine().notice().toStdString();
        const qint32 pid = engine().running().value(work.id).processIdentifier;
        // Written once the launch script has handed over to Claude itself.
        EXPECT_TRUE(testsupport::waitForFixtureRecord(pid));
        const QByteArray environment =
            files::readAll(u"/proc/%1/environ"_s.arg(pid), files::readLimit::text).value_or(QByteArray());
        EXPECT_TRUE(press(u"quitButton"_s));
        EXPECT_TRUE(waitUntilQuit(work));
        return environment;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ProfileEditApplier::shared().isPending(work.id) && carried(); },
                                testsupport::hangDeadlineMs));
    ASSERT_TRUE(environmentOfNextClaude().contains("FOO_SECRET=old-secret"));
    ASSERT_TRUE(files::exists(config));

    model.removeEnvVar(var);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !ProfileEditApplier::shared().isPending(work.id) &&
                   QThreadPool::globalInstance()->activeThreadCount() == 0 && !carried();
        },
        15000))
        << testsupport::readFile(wrapper).toStdString();
    EXPECT_FALSE(environmentOfNextClaude().contains("FOO_SECRET"));
}

// A rename typed on the page moves the launcher and its tile once the edits are applied; the page's Dock buttons then
// show them where they now are, and a launcher that cannot be rebuilt is reported.
TEST_F(ProfilePageJourney, ARenameOnThePageLeavesItsDockButtonsTrueAndReportsALauncherThatFailed) {
    if (ranElsewhere())
        return;
    AppSettings::shared().setUseProfileIcons(false);
    ASSERT_TRUE(press(u"launcherButton"_s));
    ASSERT_TRUE(press(u"dockButton"_s));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dockEntries(work).isEmpty(); }, testsupport::hangDeadlineMs));
    auto* dock = page()->findChild<QAbstractButton*>(u"dockButton"_s);
    auto* launcher = page()->findChild<QAbstractButton*>(u"launcherButton"_s);
    ASSERT_TRUE(dock && launcher);
    ASSERT_EQ(dock->text(), u"Remove from Dock"_s);

    const auto rename = [this](const QString& name) {
        auto* field = page()->findChild<QLineEdit*>(u"nameField"_s);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, name);
        ASSERT_EQ(stored(work.id).value_or(Profile()).name, name);
    };
    rename(u"Office"_s);
    const Profile office = stored(work.id).value_or(Profile());
    ASSERT_TRUE(QTest::qWaitFor([&] { return isPinnedInDock(launcherPath(office)); }, testsupport::hangDeadlineMs));
    ASSERT_TRUE(QTest::qWaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; },
                                testsupport::hangDeadlineMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dock->text() == u"Remove from Dock"_s; }, testsupport::hangDeadlineMs))
        << dock->text().toStdString();
    EXPECT_EQ(launcher->text(), u"Update Dock / Spotlight Launcher"_s);

    // The launcher's icon cannot be made: the user hears why.
    const QString failing = testsupport::home() + u"/failing-iconutil"_s;
    testsupport::writeFile(failing, "#!/bin/sh\nexit 1\n");
    files::setMode(failing, 0755);
    tools::setPath(tools::Tool::iconutil, failing);
    rename(u"Home"_s);
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return engine().notice().startsWith(u"Couldn't update the launcher of “Home”: "_s); },
                        testsupport::hangDeadlineMs))
        << engine().notice().toStdString();

    // The launcher can be written but not its entry in the application menu: the user hears that the launcher was
    // updated and what became of its entry.
    tools::setPath(tools::Tool::iconutil, {});
    const QString applications = menu::applicationsFolder();
    files::removeItem(applications);
    testsupport::writeFile(applications, "in the way");
    rename(u"Away"_s);
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            return engine().notice().startsWith(
                u"Updated the launcher of “Away”. Its entry in the application menu couldn't be written: "_s);
        },
        testsupport::hangDeadlineMs))
        << engine().notice().toStdString();
    EXPECT_EQ(findLauncher(stored(work.id).value_or(Profile())), paths::launchersURL() + u"/Claude Away.app"_s);
}

// Holds every launcher write at its staging step, on the thread that writes, until the test lets it go; writes
// still held when it goes are let go then, and it holds none after.
class LauncherGate {
public:
    LauncherGate() {
        setLauncherStepHook([this](LauncherStep step, const QString&) {
            if (step == LauncherStep::stagingBuilt)
                hold();
        });
    }
    ~LauncherGate() {
        setLauncherStepHook({});
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    LauncherGate(const LauncherGate&) = delete;
    LauncherGate& operator=(const LauncherGate&) = delete;

    int held() const {
        const std::lock_guard lock(m_mutex);
        return int(m_held.size());
    }
    // Lets the write held last go, so that writes that overlap end newest first.
    void releaseNewest() {
        const std::lock_guard lock(m_mutex);
        if (m_held.empty())
            return;
        m_released.insert(m_held.back());
        m_held.pop_back();
        m_changed.notify_all();
    }

private:
    void hold() {
        std::unique_lock lock(m_mutex);
        const int ticket = m_nextTicket++;
        m_held.push_back(ticket);
        m_changed.wait(lock, [&] { return m_open || m_released.contains(ticket); });
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_held;
    std::set<int> m_released;
    int m_nextTicket = 0;
    bool m_open = false;
};

// Typing a new name at an ordinary pace, each pause longer than the page's delay while the launcher of the pause
// before is still being written, leaves one launcher under the final name, one menu entry for it, and the Dock's tile
// pointing at it.
TEST_F(ProfilePageJourney, ANameTypedWithPausesLeavesOneLauncherOneMenuEntryAndItsTile) {
    if (ranElsewhere())
        return;
    AppSettings::shared().setUseProfileIcons(false);
    ASSERT_TRUE(press(u"launcherButton"_s));
    ASSERT_TRUE(press(u"dockButton"_s));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dockEntries(work).isEmpty(); }, testsupport::hangDeadlineMs));
    const qsizetype tiles = currentDockApps().size();

    LauncherGate gate;
    auto* field = page()->findChild<QLineEdit*>(u"nameField"_s);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    for (const QString& typed : {u"Re"_s, u"nam"_s, u"ed"_s}) {
        QTest::keyClicks(field, typed);
        // The pause: the delay ends and the edits are asked to be applied.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !ProfileEditApplier::shared().isPending(work.id); },
                                    testsupport::hangDeadlineMs));
        if (typed == u"Re"_s) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return gate.held() == 1; }, testsupport::hangDeadlineMs));
        }
    }
    ASSERT_EQ(stored(work.id).value_or(Profile()).name, u"Renamed"_s);

    const QString renamed = paths::launchersURL() + u"/Claude Renamed.app"_s;
    const auto settled = [&] {
        gate.releaseNewest();
        if (gate.held() > 0 || QThreadPool::globalInstance()->activeThreadCount() > 0)
            return false;
        const Profile now = stored(work.id).value_or(Profile());
        return findLaunchers(now) == QStringList{renamed} && launcherTiles(now) == QStringList{renamed};
    };
    ASSERT_TRUE(QTest::qWaitFor(settled, 60000))
        << QDir(paths::launchersURL())
               .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
               .join(u", "_s)
               .toStdString();

    const Profile now = stored(work.id).value_or(Profile());
    EXPECT_EQ(QDir(paths::launchersURL()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"Claude Renamed.app"_s});
    EXPECT_EQ(QDir(menu::applicationsFolder()).entryList({u"quorvel-launcher-*"_s}, QDir::Files),
              QStringList{launcherEntryId(now) + u".desktop"_s});
    const std::optional<menu::Entry> entry = menu::readEntry(launcherEntryId(now));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, u"Claude Renamed"_s);
    EXPECT_EQ(entry->bundle, renamed);
    EXPECT_EQ(currentDockApps().size(), tiles);
    EXPECT_EQ(dockEntries(now), QStringList{renamed});
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return page()->findChild<QAbstractButton*>(u"dockButton"_s)->text() == u"Remove from Dock"_s; },
        testsupport::hangDeadlineMs));
}

// A launcher deleted by hand leaves its tile in the Dock. The page offers to remove that tile rather than add a
// second one; the next apply of the profile's edits writes the launcher again, under its new name, and points the
// tile at it; and a tile whose launcher is gone again is taken out by "Remove from Dock".
TEST_F(ProfilePageJourney, ATileWhoseLauncherIsGoneCanBeRemovedAndIsRepairedByTheNextApply) {
    if (ranElsewhere())
        return;
    AppSettings::shared().setUseProfileIcons(false);
    const Profile home = addProfile(u"Home"_s);
    ASSERT_TRUE(press(u"launcherButton"_s));
    ASSERT_TRUE(press(u"dockButton"_s));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dockEntries(work).isEmpty(); }, testsupport::hangDeadlineMs));
    const qsizetype tiles = currentDockApps().size();
    const auto dockButton = [this] { return page()->findChild<QAbstractButton*>(u"dockButton"_s)->text(); };
    // The page reads the Dock again when it shows the profile again.
    const auto showAgain = [&] {
        main->model().setSelection(home.id);
        main->model().setSelection(work.id);
        // The pages shown before go on the next turn of the event loop.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                const QList<ProfilePageView*> pages = main->findChildren<ProfilePageView*>();
                return pages.size() == 1 && pages.first()->model().profileId() == work.id;
            },
            testsupport::hangDeadlineMs));
    };

    files::removeItem(launcherPath(work));
    ASSERT_NO_FATAL_FAILURE(showAgain());
    EXPECT_EQ(dockButton(), u"Remove from Dock"_s);

    auto* field = page()->findChild<QLineEdit*>(u"nameField"_s);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, u"Office"_s);
    const QString office = paths::launchersURL() + u"/Claude Office.app"_s;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const Profile now = stored(work.id).value_or(Profile());
            return !ProfileEditApplier::shared().isPending(work.id) &&
                   QThreadPool::globalInstance()->activeThreadCount() == 0 &&
                   findLaunchers(now) == QStringList{office} && launcherTiles(now) == QStringList{office};
        },
        testsupport::hangDeadlineMs));
    EXPECT_EQ(currentDockApps().size(), tiles);
    EXPECT_EQ(menu::readEntry(launcherEntryId(work))->bundle, office);

    files::removeItem(office);
    ASSERT_NO_FATAL_FAILURE(showAgain());
    ASSERT_EQ(dockButton(), u"Remove from Dock"_s);
    ASSERT_TRUE(press(u"dockButton"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dockEntries(stored(work.id).value_or(Profile())).isEmpty(); },
                                testsupport::hangDeadlineMs));
    EXPECT_EQ(currentDockApps().size(), tiles - 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dockButton() == u"Add to Dock"_s; }, testsupport::hangDeadlineMs))
        << dockButton().toStdString();
}

// The header's terminal button and the Manage section's folder buttons reach the terminal and the desktop; each
// folder is made first, so the file manager finds it.
TEST_F(ProfilePageJourney, TheTerminalAndFinderButtonsHandTheProfileToTheTerminalAndItsFoldersToTheDesktop) {
    if (ranElsewhere())
        return;
    ASSERT_TRUE(press(u"terminalButton"_s));
    EXPECT_EQ(edge(), QStringList{u"terminal Work"_s});

    ASSERT_FALSE(QDir(work.desktopDir).exists());
    ASSERT_TRUE(press(u"showDesktopDataButton"_s));
    ASSERT_TRUE(press(u"showCodeDataButton"_s));
    EXPECT_EQ(desktop().calls, (QStringList{u"open "_s + work.desktopDir, u"open "_s + work.codeDir}));
    EXPECT_TRUE(QDir(work.desktopDir).exists());
    EXPECT_TRUE(QDir(work.codeDir).exists());
    EXPECT_TRUE(main->isVisible());
}

TEST_F(ProfilePageJourney, ForceQuitEndsTheRunningProfileAtOnce) {
    if (ranElsewhere())
        return;
    EXPECT_FALSE(shows(u"forceQuitButton"_s));
    ASSERT_TRUE(press(u"openButton"_s));
    ASSERT_TRUE(waitUntilRunning(work)) << engine().notice().toStdString();
    const qint32 pid = engine().running().value(work.id).processIdentifier;
    ASSERT_TRUE(QTest::qWaitFor([this] { return shows(u"forceQuitButton"_s); }, testsupport::hangDeadlineMs));

    ASSERT_TRUE(press(u"forceQuitButton"_s));
    ASSERT_TRUE(waitUntilQuit(work));
    // Gone, not asked: the fixture Claude would otherwise be reaped only after it chose to quit.
    EXPECT_TRUE(QTest::qWaitFor([pid] { return ::kill(pid, 0) != 0; }, testsupport::hangDeadlineMs));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !shows(u"forceQuitButton"_s); }, testsupport::hangDeadlineMs));
    EXPECT_TRUE(main->isVisible());
}

// The name dialog is the real one: the journey answers it the way a user would, once it shows.
TEST_F(ProfilePageJourney, DuplicateAsksForTheNameAndStoresACopyWithTheProfilesData) {
    if (ranElsewhere())
        return;
    testsupport::writeFile(work.desktopDir + u"/config.json"_s, "{\"signedIn\": true}");
    QStringList proposed;
    int looks = 0;
    std::function<void()> answer = [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != u"duplicateDialog"_s) {
            if (++looks < 500)
                QTimer::singleShot(10, answer);
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(u"duplicateName"_s);
        proposed.append(name->text());
        name->setText(u"Work Two"_s);
        for (QPushButton* button : dialog->findChild<QDialogButtonBox*>()->findChildren<QPushButton*>()) {
            if (button->text() == u"Duplicate"_s)
                button->click();
        }
    };
    QTimer::singleShot(0, answer);
    ASSERT_TRUE(press(u"duplicateButton"_s));
    EXPECT_EQ(proposed, QStringList{u"Work Copy"_s});

    std::optional<Profile> copy;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const Profile& profile : ProfileStore::shared().profiles()) {
                if (profile.name == u"Work Two"_s)
                    copy = profile;
            }
            return copy.has_value();
        },
        testsupport::hangDeadlineMs));
    EXPECT_NE(copy->desktopDir, work.desktopDir);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(copy->desktopDir + u"/config.json"_s); },
                                testsupport::hangDeadlineMs));
    EXPECT_EQ(testsupport::readFile(copy->desktopDir + u"/config.json"_s), "{\"signedIn\": true}");
    EXPECT_TRUE(stored(work.id).has_value());
    EXPECT_TRUE(main->isVisible());
}

// The agents and commands panes create, import, export and trash files, and the servers pane adds and removes a
// server, each in the profile's own files; the names and files come from the app's panels, the questions from its
// prompter.
TEST_F(ProfilePageJourney, TheSetupPanesActionsChangeTheProfilesFilesAndAskThroughTheApp) {
    if (ranElsewhere())
        return;
    const QString source = testsupport::home() + u"/Shared/helper.md"_s;
    testsupport::writeFile(source, "---\nname: helper\ndescription: Helps out\n---\nHelp.\n");
    const QList<std::pair<int, SetupKind>> kinds = {{0, SetupKind::agents}, {1, SetupKind::commands}};
    QStringList expectedPanels;
    for (const auto& [tab, kind] : kinds) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        QWidget* pane = setupPane(tab);
        ASSERT_NE(pane, nullptr);
        const QString folder = kindFolder(work.codeDir, kind);
        const auto button = [pane](const QString& name) {
            auto* found = pane->findChild<QAbstractButton*>(name);
            EXPECT_NE(found, nullptr) << name.toStdString();
            return found;
        };

        setupPanels().name = u"Doc Writer"_s;
        button(u"new"_s)->click();
        EXPECT_TRUE(QFile::exists(folder + u"/doc-writer.md"_s));

        setupPanels().files = {source};
        button(u"import"_s)->click();
        EXPECT_EQ(testsupport::readFile(folder + u"/helper.md"_s), testsupport::readFile(source));

        const QString selected = pane->findChild<QLabel*>(u"fileName"_s)->text();
        ASSERT_FALSE(selected.isEmpty());
        expectedPanels += {u"name New "_s + rawValue(kind).chopped(1), u"open"_s, u"save "_s + selected};
        const QString exported = testsupport::home() + u"/exported-"_s + rawValue(kind) + u".md"_s;
        setupPanels().saveLocation = exported;
        QMenu* share = qobject_cast<QToolButton*>(button(u"share"_s))->menu();
        emit share->aboutToShow();
        bool exportChosen = false;
        for (QAction* action : share->actions()) {
            if (action->text() == u"Export .md…"_s) {
                action->trigger();
                exportChosen = true;
            }
        }
        ASSERT_TRUE(exportChosen);
        EXPECT_EQ(testsupport::readFile(exported), testsupport::readFile(folder + u'/' + selected));

        prompter().answers = {u"Move to Trash"_s};
        button(u"trash"_s)->click();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !QFile::exists(folder + u'/' + selected); }, testsupport::hangDeadlineMs))
            << selected.toStdString();
        EXPECT_TRUE(prompter().answers.isEmpty());
    }
    EXPECT_EQ(setupPanels().asked, expectedPanels);

    QWidget* servers = setupPane(2);
    ASSERT_NE(servers, nullptr);
    const auto savedServers = [this] {
        return QJsonDocument::fromJson(testsupport::readFile(mcpConfigURL(work, MCPTarget::code)))
            .object()
            .value(u"mcpServers"_s)
            .toObject()
            .keys();
    };
    servers->findChild<QAbstractButton*>(u"add"_s)->click();
    AddMCPSheet* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = servers->findChild<AddMCPSheet*>()) && sheet->isVisible(); },
                                testsupport::hangDeadlineMs));
    sheet->findChild<QAbstractButton*>(u"memory"_s)->click();
    servers->findChild<QAbstractButton*>(u"save"_s)->click();
    ASSERT_TRUE(savedServers().contains(u"memory"_s)) << savedServers().join(u' ').toStdString();

    ASSERT_EQ(servers->findChild<QLabel*>(u"key"_s)->text(), u"memory"_s);
    prompter().answers = {u"Remove"_s};
    servers->findChild<QAbstractButton*>(u"remove"_s)->click();
    EXPECT_FALSE(savedServers().contains(u"memory"_s));
    EXPECT_TRUE(prompter().answers.isEmpty());
    EXPECT_TRUE(main->isVisible());
}

// Claude is updated while the profile runs on its older copy: the banner offers the restart, which quits the
// profile and opens it again on a copy of the new version.
TEST_F(ProfilePageJourney, RestartToUpdateReopensTheProfileOnTheUpdatedClaude) {
    if (ranElsewhere())
        return;
    // The copies are checked against the installed Claude only while they carry the profile's icon.
    AppSettings::shared().setUseProfileIcons(true);
    ASSERT_TRUE(press(u"openButton"_s));
    ASSERT_TRUE(waitUntilRunning(work)) << engine().notice().toStdString();
    const qint32 pid = engine().running().value(work.id).processIdentifier;
    EXPECT_FALSE(shows(u"restartToUpdateButton"_s));

    const QString info = testsupport::home() + u"/Applications/Claude.app/Contents/Info.plist"_s;
    QVariantMap entries = plist::readDictionary(info).value_or(QVariantMap());
    ASSERT_FALSE(entries.isEmpty());
    entries[u"CFBundleShortVersionString"_s] = u"5.1240.0"_s;
    plist::writeFile(info, entries, plist::Format::Xml);
    // The engine looks at the copies every few refreshes.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            engine().refresh();
            return shows(u"restartToUpdateButton"_s);
        },
        testsupport::hangDeadlineMs));

    ASSERT_TRUE(press(u"restartToUpdateButton"_s));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return engine().isRunning(work) && engine().running().value(work.id).processIdentifier != pid; },
        testsupport::hangDeadlineMs))
        << engine().notice().toStdString();
    const std::optional<QString> updated = appVersion(testsupport::home() + u"/Applications/Claude.app"_s);
    ASSERT_TRUE(updated && updated->startsWith(u"5.1240.0"_s)) << updated.value_or(QString()).toStdString();
    EXPECT_EQ(appVersion(RuntimeManager::copyAppPath(work)), updated);
    // The banner goes at the next look at the copies.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            engine().refresh();
            return !shows(u"restartToUpdateButton"_s);
        },
        testsupport::hangDeadlineMs));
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return setup->findChild<QWidget*>(panes.at(index) + id); },
                                    testsupport::hangDeadlineMs))
            << panes.at(index).toStdString();
    }

    const QList<std::pair<int, QString>> files = {{3, u"CLAUDE.md"_s}, {4, u"settings.json"_s}};
    for (const auto& [tab, file] : files) {
        SCOPED_TRACE(file.toStdString());
        QTest::mouseClick(tabs->segment(tab), Qt::LeftButton);
        QWidget* pane = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (pane = setup->findChild<QWidget*>(panes.at(tab) + id)) && pane->isVisible(); },
            testsupport::hangDeadlineMs));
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
