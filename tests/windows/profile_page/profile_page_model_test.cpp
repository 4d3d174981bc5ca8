#include "windows/profile_page/profile_page_model.h"

#include "profile_page/profile_page_fixture.h"
#include "hang_deadline.h"
#include "recording_desktop_services.h"
#include "test_home.h"

#include "profiles/app_paths.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testsupport;

namespace {

QStringList keys(const Profile& profile) {
    QStringList result;
    for (const EnvVar& var : profile.env)
        result.append(var.key + u'=' + var.value);
    return result;
}

class ProfilePageModelTest : public ::testing::Test, protected ProfilePageFixture {};

TEST_F(ProfilePageModelTest, HeaderAndManageFollowRunningPendingAndStopped) {
    const Profile work = addProfile(QStringLiteral("Work"));
    const auto model = makeModel(work.id);
    using B = HeaderButton;
    const B terminal{HeaderAction::openInTerminal, QStringLiteral("Claude Code in Terminal"),
                     QStringLiteral("terminal")};
    struct Case {
        const char* state;
        bool running;
        bool pending;
        QList<HeaderButton> buttons;
    };
    const QList<Case> cases{
        {"stopped",
         false,
         false,
         {B{HeaderAction::open, QStringLiteral("Open Claude"), QStringLiteral("play.fill"), true, true}, terminal}},
        {"pending",
         false,
         true,
         {B{HeaderAction::open, QStringLiteral("Starting…"), QStringLiteral("play.fill"), true, false}, terminal}},
        {"running",
         true,
         false,
         {B{HeaderAction::bringToFront, QStringLiteral("Bring to Front"), QStringLiteral("macwindow"), true, true},
          B{HeaderAction::quit, QStringLiteral("Quit"), QStringLiteral("power"), false, true}, terminal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        engine.set(c.running ? QSet<QUuid>{work.id} : QSet<QUuid>{}, c.pending ? QSet<QUuid>{work.id} : QSet<QUuid>{});
        EXPECT_EQ(model->headerButtons(), c.buttons);
        EXPECT_EQ(model->showsForceQuit(), c.running);
        // Plugins, extensions, sessions and duplicating wait until the profile is closed; the rest never does.
        EXPECT_EQ(model->stoppedOnlyActionsEnabled(), !c.running);
    }

    // Each button reaches the engine (or the terminal) with the stored profile.
    engine.set({});
    for (const HeaderAction action :
         {HeaderAction::open, HeaderAction::bringToFront, HeaderAction::quit, HeaderAction::openInTerminal})
        model->trigger(action);
    model->restart();
    model->forceQuit();
    EXPECT_EQ(engine.calls,
              (QStringList{QStringLiteral("open Work"), QStringLiteral("front Work"), QStringLiteral("quit Work"),
                           QStringLiteral("restart Work"), QStringLiteral("forceQuit Work")}));
    EXPECT_EQ(terminals, QStringList{QStringLiteral("Work")});
    // A profile being opened is not opened a second time.
    engine.set({}, {work.id});
    model->trigger(HeaderAction::open);
    EXPECT_EQ(engine.calls.count(QStringLiteral("open Work")), 1);

    model->revealDesktopData();
    model->revealCodeData();
    EXPECT_EQ(revealed, (QStringList{work.desktopDir, work.codeDir}));
    EXPECT_FALSE(model->isOutdated());
    engine.set({}, {}, {work.id});
    EXPECT_TRUE(model->isOutdated());
}

TEST_F(ProfilePageModelTest, MissingProfileGivesAnEmptyPageAndStartsNothing) {
    const Profile other = addProfile(QStringLiteral("Other"));
    const QUuid missing = QUuid::createUuid();
    requests.setRemoveID(missing);
    const auto model = makeModel(missing);
    const int savesBefore = recorder.localChanges;

    EXPECT_FALSE(model->profile());
    EXPECT_TRUE(model->headerButtons().isEmpty());
    EXPECT_TRUE(background.jobs.isEmpty());
    model->trigger(HeaderAction::open);
    model->setName(QStringLiteral("X"));
    model->setGitName(QStringLiteral("Ada"));
    model->addEnvVar();
    model->verifyIsolation();
    model->requestRemove();
    model->revealDesktopData();
    model->copyShellCommand();
    EXPECT_TRUE(engine.calls.isEmpty());
    EXPECT_EQ(recorder.localChanges, savesBefore);
    EXPECT_EQ(timers.pending(), 0);
    EXPECT_TRUE(wrapperSyncs.isEmpty());
    EXPECT_FALSE(model->checks());
    EXPECT_FALSE(model->confirmDelete());
    EXPECT_TRUE(revealed.isEmpty());
    EXPECT_TRUE(copied.isEmpty());
    // The request is left for a page that has the profile.
    EXPECT_EQ(requests.removeID(), missing);
    EXPECT_EQ(onGoneCalls, 0);
    EXPECT_EQ(store->profiles(), QList<Profile>{other});

    // A profile that goes away while shown empties the page without calling onGone; late results are dropped.
    const auto shown = makeModel(other.id);
    ASSERT_EQ(background.jobs.size(), 2);
    store->remove(other.id);
    background.drain();
    EXPECT_FALSE(shown->profile());
    EXPECT_FALSE(shown->desktopSize());
    EXPECT_FALSE(shown->usage());
    EXPECT_EQ(onGoneCalls, 0);
}

TEST_F(ProfilePageModelTest, QuickEditsSaveEachTimeAndApplyOnceWithTheLastValues) {
    const Profile work = addProfile(QStringLiteral("Work"));
    const auto model = makeModel(work.id);
    const int savesBefore = recorder.localChanges;

    const QStringList typed{QStringLiteral("W"), QStringLiteral("Wo"), QStringLiteral("Wor"), QStringLiteral("Work 2")};
    for (const QString& name : typed) {
        model->setName(name);
        EXPECT_EQ(store->profile(work.id)->name, name);
    }
    model->setColor(ProfileColor::teal);
    EXPECT_EQ(recorder.localChanges, savesBefore + typed.size() + 1);
    // Every edit replaced the pending apply; none ran yet.
    EXPECT_EQ(timers.pending(), 1);
    EXPECT_EQ(timers.intervals(), QList<double>(typed.size() + 1, 0.35));
    EXPECT_TRUE(applied.isEmpty());

    engine.set({work.id});
    ASSERT_TRUE(timers.fireLatest());
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0].first.name, QStringLiteral("Work 2"));
    EXPECT_EQ(applied[0].first.color, ProfileColor::teal);
    EXPECT_TRUE(applied[0].second);
    ASSERT_EQ(wrapperSyncs.size(), 1);
    EXPECT_EQ(wrapperSyncs[0], store->profiles());
    EXPECT_FALSE(applier->isPending(work.id));

    // The apply outlives the page that scheduled it, and each profile keeps its own: another profile's apply does
    // not wait for this one's, a second one of this profile does.
    const Profile home = addProfile(QStringLiteral("Home"));
    auto homePage = makeModel(home.id);
    model->setDockIcon(DockIconStyle::claude);
    homePage->setOpenAtStart(true);
    EXPECT_EQ(timers.pending(), 2);
    homePage.reset();
    ASSERT_TRUE(timers.fireLatest());
    ASSERT_TRUE(timers.fireLatest());
    ASSERT_EQ(applied.size(), 2);
    EXPECT_TRUE(applied[1].first.openAtStart);
    pendingApplies.takeFirst()(QString(), QString());
    ASSERT_EQ(applied.size(), 3);
    EXPECT_EQ(applied[2].first.dockIcon, DockIconStyle::claude);
}

// Typing with pauses longer than the delay asks for an apply at each pause. Applies of one profile never overlap:
// each waits for the one before it, reads the profile when its turn comes, and a newer one replaces one still
// waiting, so the launcher and Dock are written once more with the final name rather than once per pause.
TEST_F(ProfilePageModelTest, AppliesOfOneProfileRunOneAtATimeAndTheNewestWaitingOneStandsForTheRest) {
    const Profile work = addProfile(QStringLiteral("Work"));
    const Profile home = addProfile(QStringLiteral("Home"));
    const auto model = makeModel(work.id);
    const auto homePage = makeModel(home.id);

    model->setName(QStringLiteral("R"));
    ASSERT_TRUE(timers.fireLatest());
    ASSERT_EQ(applied.size(), 1);
    for (const QString& name : {QStringLiteral("Re"), QStringLiteral("Ren"), QStringLiteral("Renamed")}) {
        model->setName(name);
        ASSERT_TRUE(timers.fireLatest());
    }
    homePage->setNotes(QStringLiteral("own line"));
    ASSERT_TRUE(timers.fireLatest());
    // The first is still being applied; the other profile's went ahead.
    ASSERT_EQ(applied.size(), 2);
    EXPECT_EQ(applied[1].first.id, home.id);
    EXPECT_EQ(wrapperSyncs.size(), 2);

    // Saved all at once with the profile closed while the apply runs, as the rename sheet does.
    applier->applyNow(*store->profile(work.id), false);
    engine.set({work.id});
    ASSERT_EQ(applied.size(), 2);

    QSignalSpy appliedSignals(applier.get(), &ProfileEditApplier::applied);
    pendingApplies.takeFirst()(QString(), QString());
    ASSERT_EQ(applied.size(), 3);
    EXPECT_EQ(applied[2].first.name, QStringLiteral("Renamed"));
    // The newest one asked for, the sheet's, with the profile closed as it was when saved, and without rewriting
    // the wrappers the sheet had rewritten.
    EXPECT_FALSE(applied[2].second);
    EXPECT_EQ(wrapperSyncs.size(), 2);
    EXPECT_EQ(appliedSignals.size(), 1);

    pendingApplies.takeFirst()(QString(), QString());
    pendingApplies.takeFirst()(QString(), QString());
    EXPECT_EQ(applied.size(), 3);
    EXPECT_TRUE(pendingApplies.isEmpty());
    EXPECT_EQ(appliedSignals.size(), 3);

    // Once nothing runs, an apply starts at its delay's end again, and tells whether the profile runs then.
    model->setName(QStringLiteral("Renamed again"));
    ASSERT_TRUE(timers.fireLatest());
    ASSERT_EQ(applied.size(), 4);
    EXPECT_TRUE(applied[3].second);
    EXPECT_EQ(wrapperSyncs.size(), 3);
}

// The Dock's list may take a child process to read: the page reads it when it opens, when the Dock's file changes and
// when an apply of its edits ends, never per keystroke.
TEST_F(ProfilePageModelTest, TheDockIsReadWhenItOrTheLauncherMayHaveChangedNotWhileTyping) {
    const Profile work = addProfile(QStringLiteral("Work"));
    testsupport::writeFile(dockFile, "before");
    const auto model = makeModel(work.id);
    EXPECT_EQ(dockReads, 1);
    for (const QString& name : {QStringLiteral("O"), QStringLiteral("Of"), QStringLiteral("Office")})
        model->setName(name);
    model->setNotes(QStringLiteral("client"));
    EXPECT_EQ(dockReads, 1);
    EXPECT_EQ(model->launcherTitle(), QStringLiteral("Create Dock / Spotlight Launcher"));

    // The apply moved the launcher and pinned it: the page shows so when the apply ends, and not before.
    ASSERT_TRUE(timers.fireLatest());
    ASSERT_EQ(pendingApplies.size(), 1);
    dockEntries = {QStringLiteral("/launchers/Claude Office.app")};
    launcherExists = true;
    EXPECT_TRUE(model->dockEntries().isEmpty());
    QSignalSpy changed(model.get(), &ProfilePageModel::changed);
    pendingApplies.takeFirst()(QString(), QString());
    EXPECT_EQ(model->dockEntries(), dockEntries);
    EXPECT_EQ(model->launcherTitle(), QStringLiteral("Update Dock / Spotlight Launcher"));
    EXPECT_GE(changed.size(), 1);
    EXPECT_TRUE(notices.isEmpty());

    // Another program changes the Dock's list.
    dockEntries.clear();
    const int reads = dockReads;
    testsupport::writeFile(dockFile, "after, and longer");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->dockEntries().isEmpty(); }, hangDeadlineMs));
    EXPECT_EQ(dockReads, reads + 1);

    // An apply whose launcher, or only its menu entry, could not be written says which, and why, naming the profile.
    const struct {
        QString launcherError;
        QString menuEntryError;
        QString notice;
    } failures[] = {
        {QStringLiteral("File name too long"), QString(),
         QStringLiteral("Couldn't update the launcher of “Home”: File name too long")},
        {QString(), QStringLiteral("No space left on device"),
         QStringLiteral("Updated the launcher of “Home”. Its entry in the application menu couldn't be written: No "
                        "space left on device")},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.notice.toStdString());
        notices.clear();
        model->setName(QStringLiteral("Home"));
        ASSERT_TRUE(timers.fireLatest());
        ASSERT_EQ(pendingApplies.size(), 1);
        pendingApplies.takeFirst()(failure.launcherError, failure.menuEntryError);
        EXPECT_EQ(notices, QStringList{failure.notice});
    }
}

TEST_F(ProfilePageModelTest, ProfileRemovedBeforeTheDelayEndsGetsNoApply) {
    const Profile work = addProfile(QStringLiteral("Work"));
    const auto model = makeModel(work.id);
    model->setNotes(QStringLiteral("for the client"));
    store->remove(work.id);
    ASSERT_TRUE(timers.fireLatest());
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_TRUE(wrapperSyncs.isEmpty());
}

TEST_F(ProfilePageModelTest, EnvironmentRowsAreEditedByIdAndRemovalIsAppliedLikeAnyEdit) {
    const EnvVar proxy{.key = QStringLiteral("HTTPS_PROXY"), .value = QStringLiteral("http://p:3128")};
    const Profile work = addProfile(QStringLiteral("Work"), {proxy});
    const auto model = makeModel(work.id);

    model->addEnvVar();
    const QList<EnvVar> added = store->profile(work.id)->env;
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0], proxy);
    EXPECT_TRUE(added[1].key.isEmpty() && added[1].value.isEmpty());
    EXPECT_NE(added[1].id, proxy.id);
    // Blank keys stay stored but stay out of the environment.
    EXPECT_FALSE(store->profile(work.id)->environment().contains(QString()));

    model->setEnvKey(added[1].id, QStringLiteral("LANG"));
    model->setEnvValue(added[1].id, QStringLiteral("C"));
    model->setEnvValue(proxy.id, QStringLiteral("http://q:3128"));
    EXPECT_EQ(keys(*store->profile(work.id)),
              (QStringList{QStringLiteral("HTTPS_PROXY=http://q:3128"), QStringLiteral("LANG=C")}));
    EXPECT_EQ(timers.intervals().size(), 4);

    // A row removed meanwhile takes no edit.
    const int savesBefore = recorder.localChanges;
    model->setEnvValue(QUuid::createUuid(), QStringLiteral("lost"));
    EXPECT_EQ(recorder.localChanges, savesBefore);

    ASSERT_TRUE(timers.fireLatest());
    model->removeEnvVar(proxy.id);
    EXPECT_EQ(keys(*store->profile(work.id)), QStringList{QStringLiteral("LANG=C")});
    EXPECT_EQ(recorder.localChanges, savesBefore + 1);
    // The wrappers and the copy must stop passing the removed variable on.
    EXPECT_EQ(wrapperSyncs.size(), 1);
    while (!pendingApplies.isEmpty())
        pendingApplies.takeFirst()(QString(), QString());
    ASSERT_TRUE(timers.fireLatest());
    ASSERT_EQ(wrapperSyncs.size(), 2);
    EXPECT_EQ(keys(wrapperSyncs.last().value(0)), QStringList{QStringLiteral("LANG=C")});
}

TEST_F(ProfilePageModelTest, GitIdentityIsFourVariablesWrittenAtOnce) {
    const EnvVar lang{.key = QStringLiteral("LANG"), .value = QStringLiteral("C")};
    const EnvVar handCommitter{.key = QStringLiteral("GIT_COMMITTER_NAME"), .value = QStringLiteral("Old")};
    const EnvVar editor{.key = QStringLiteral("EDITOR"), .value = QStringLiteral("vi")};
    const Profile work = addProfile(QStringLiteral("Work"), {lang, handCommitter, editor});
    const auto model = makeModel(work.id);
    // Only the author's variable fills the field.
    EXPECT_EQ(model->gitName(), QString());

    struct Step {
        const char* what;
        std::function<void()> edit;
        QStringList env;
        QString name;
        QString email;
    };
    const QList<Step> steps{
        {"set name, replacing the hand-entered committer",
         [&] { model->setGitName(QStringLiteral("Ada")); },
         {QStringLiteral("LANG=C"), QStringLiteral("EDITOR=vi"), QStringLiteral("GIT_AUTHOR_NAME=Ada"),
          QStringLiteral("GIT_COMMITTER_NAME=Ada")},
         QStringLiteral("Ada"),
         QString()},
        {"set email, kept as typed",
         [&] { model->setGitEmail(QStringLiteral(" ada@example.org ")); },
         {QStringLiteral("LANG=C"), QStringLiteral("EDITOR=vi"), QStringLiteral("GIT_AUTHOR_NAME=Ada"),
          QStringLiteral("GIT_COMMITTER_NAME=Ada"), QStringLiteral("GIT_AUTHOR_EMAIL= ada@example.org "),
          QStringLiteral("GIT_COMMITTER_EMAIL= ada@example.org ")},
         QStringLiteral("Ada"),
         QStringLiteral(" ada@example.org ")},
        {"replace name, which moves it last",
         [&] { model->setGitName(QStringLiteral("Ada L")); },
         {QStringLiteral("LANG=C"), QStringLiteral("EDITOR=vi"), QStringLiteral("GIT_AUTHOR_EMAIL= ada@example.org "),
          QStringLiteral("GIT_COMMITTER_EMAIL= ada@example.org "), QStringLiteral("GIT_AUTHOR_NAME=Ada L"),
          QStringLiteral("GIT_COMMITTER_NAME=Ada L")},
         QStringLiteral("Ada L"),
         QStringLiteral(" ada@example.org ")},
        {"clear email",
         [&] { model->setGitEmail(QString()); },
         {QStringLiteral("LANG=C"), QStringLiteral("EDITOR=vi"), QStringLiteral("GIT_AUTHOR_NAME=Ada L"),
          QStringLiteral("GIT_COMMITTER_NAME=Ada L")},
         QStringLiteral("Ada L"),
         QString()},
    };
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(step.what);
        step.edit();
        const Profile stored = *store->profile(work.id);
        EXPECT_EQ(keys(stored), step.env);
        EXPECT_EQ(model->gitName(), step.name);
        EXPECT_EQ(model->gitEmail(), step.email);
        // The wrappers are rewritten at once with the saved profile; no delayed apply.
        ASSERT_EQ(wrapperSyncs.size(), i + 1);
        EXPECT_EQ(wrapperSyncs.last(), store->profiles());
        EXPECT_EQ(timers.pending(), 0);
    }
    EXPECT_TRUE(applied.isEmpty());
}

TEST_F(ProfilePageModelTest, SizesAndUsageAreMeasuredInTurnAndStaleResultsDropped) {
    const Profile work = addProfile(QStringLiteral("Work"));
    const Profile home = addProfile(QStringLiteral("Home"));
    sizes = {{work.desktopDir, 1000}, {work.codeDir, 2000}, {home.desktopDir, 3000}, {home.codeDir, 4000}};
    usages = {{work.codeDir, {1, 2, 3, 4}}, {home.codeDir, {10, 20, 30, 40}}};
    const auto model = makeModel(work.id);

    // The Desktop folder and the usage start; the code folder waits for the Desktop folder's result.
    ASSERT_EQ(background.jobs.size(), 2);
    EXPECT_FALSE(model->desktopSize());
    EXPECT_FALSE(model->usage());
    background.finish(0);
    EXPECT_EQ(model->desktopSize(), 1000);
    EXPECT_FALSE(model->codeSize());
    ASSERT_EQ(background.jobs.size(), 2);

    // The page moves to another profile while the code folder and the usage are still being read.
    model->setProfileId(home.id);
    EXPECT_FALSE(model->desktopSize());
    EXPECT_FALSE(model->usage());
    // Work's two late results arrive first and are dropped.
    background.finish(0);
    background.finish(0);
    EXPECT_FALSE(model->codeSize());
    EXPECT_FALSE(model->usage());
    background.drain();
    EXPECT_EQ(model->desktopSize(), 3000);
    EXPECT_EQ(model->codeSize(), 4000);
    EXPECT_EQ(model->usage(), (TokenUsage::Totals{10, 20, 30, 40}));

    // A new Desktop folder measures both folders again but leaves the usage alone; a new code folder reads both.
    measured.clear();
    scanned.clear();
    Profile moved = *store->profile(home.id);
    moved.desktopDir += QStringLiteral("-moved");
    store->update(moved);
    background.drain();
    EXPECT_EQ(measured, (QStringList{moved.desktopDir, moved.codeDir}));
    EXPECT_TRUE(scanned.isEmpty());
    moved.codeDir += QStringLiteral("-moved");
    store->update(moved);
    background.drain();
    EXPECT_EQ(scanned, QStringList{moved.codeDir});
    // An unrelated edit measures nothing.
    measured.clear();
    model->setNotes(QStringLiteral("n"));
    EXPECT_TRUE(background.jobs.isEmpty());

    // A refresh asked for by a data action restarts a measurement under way; only its results count.
    model->refreshSizes();
    model->refreshSizes();
    ASSERT_EQ(background.jobs.size(), 2);
    sizes[moved.desktopDir] = 77;
    background.finish(0);
    EXPECT_FALSE(model->desktopSize());
    background.drain();
    EXPECT_EQ(model->desktopSize(), 77);
}

TEST_F(ProfilePageModelTest, RemoveRequestOpensThisPagesConfirmationOnly) {
    const Profile work = addProfile(QStringLiteral("Work"));
    const Profile home = addProfile(QStringLiteral("Home"));
    const auto model = makeModel(work.id);
    QSignalSpy asked(model.get(), &ProfilePageModel::removeRequested);

    requests.setRemoveID(home.id);
    EXPECT_FALSE(model->confirmDelete());
    EXPECT_EQ(requests.removeID(), home.id);

    requests.setRemoveID(work.id);
    EXPECT_TRUE(model->confirmDelete());
    EXPECT_EQ(requests.removeID(), std::nullopt);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].value<Profile>().id, work.id);

    // A request made before the page existed is taken up when it appears.
    model->setConfirmDelete(false);
    requests.setRemoveID(home.id);
    const auto homePage = makeModel(home.id);
    EXPECT_TRUE(homePage->confirmDelete());
    EXPECT_EQ(requests.removeID(), std::nullopt);

    // The page's own button does the same; the removal flow's report reaches the main window once.
    model->requestRemove();
    EXPECT_EQ(asked.size(), 2);
    model->profileRemoved();
    EXPECT_EQ(onGoneCalls, 1);
    EXPECT_FALSE(model->confirmDelete());
}

TEST_F(ProfilePageModelTest, ShortcutsNameTheCommandAndLauncherAndOfferTheOtherProfiles) {
    const Profile work = addProfile(QStringLiteral("Work"));
    const auto model = makeModel(work.id);
    EXPECT_EQ(model->shellCommand(), QStringLiteral("claude-work"));
    model->copyShellCommand();
    EXPECT_EQ(copied, QStringList{QStringLiteral("claude-work")});
    // A second profile with the same slug makes both commands name their short id.
    addProfile(QStringLiteral("work"));
    EXPECT_EQ(model->shellCommand(), QStringLiteral("claude-work-") + paths::shortId(work.id));

    const QString create = QStringLiteral("Create Dock / Spotlight Launcher");
    const QString update = QStringLiteral("Update Dock / Spotlight Launcher");
    EXPECT_EQ(model->launcherTitle(), create);
    launcherExists = true;
    model->raiseDockTick();
    EXPECT_EQ(model->launcherTitle(), update);
    launcherExists = false;
    model->setLauncherMade(true);
    EXPECT_EQ(model->launcherTitle(), update);

    // The copy-from menus list every other profile in order; the stopped-only ones refuse while it runs.
    const QList<Profile> others = model->otherProfiles();
    ASSERT_EQ(others.size(), 1);
    EXPECT_EQ(others[0].name, QStringLiteral("work"));
    QSignalSpy plugins(model.get(), &ProfilePageModel::copyPluginsRequested);
    QSignalSpy setup(model.get(), &ProfilePageModel::copySetupRequested);
    QSignalSpy duplicate(model.get(), &ProfilePageModel::duplicateRequested);
    engine.set({work.id});
    model->copyPluginsFrom(others[0]);
    model->copySetupFrom(others[0]);
    model->duplicate();
    EXPECT_EQ(plugins.size(), 0);
    EXPECT_EQ(duplicate.size(), 0);
    ASSERT_EQ(setup.size(), 1);
    EXPECT_EQ(setup[0][0].value<Profile>().name, QStringLiteral("work"));
    EXPECT_EQ(setup[0][1].value<Profile>().id, work.id);
    engine.set({});
    model->copyPluginsFrom(others[0]);
    model->duplicate();
    EXPECT_EQ(plugins.size(), 1);
    EXPECT_EQ(duplicate.size(), 1);
}

TEST_F(ProfilePageModelTest, IsolationChecksAreKeptUntilTheNextRun) {
    const Profile work = addProfile(QStringLiteral("Work"));
    const auto model = makeModel(work.id);
    EXPECT_FALSE(model->checks());
    checkResult = {{.ok = true, .title = QStringLiteral("Folders are unique"), .detail = {}}};
    model->verifyIsolation();
    ASSERT_TRUE(model->checks());
    EXPECT_EQ(model->checks()->size(), 1);
    checkResult.append({.ok = false, .title = QStringLiteral("Live process"), .detail = {}});
    EXPECT_EQ(model->checks()->size(), 1);
    model->verifyIsolation();
    EXPECT_EQ(model->checks()->size(), 2);
    ASSERT_EQ(checked.size(), 2);
    EXPECT_EQ(checked[1].id, work.id);
}

TEST_F(ProfilePageModelTest, UsageLineGroupsDigitsOutputFirst) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ProfilePageModel::usageLine(12345, 0), QStringLiteral("12,345 output · 0 input tokens"));
    QLocale::setDefault(QLocale::system());
}

} // namespace

namespace {

TEST(RevealFolderTest, CreatesTheMissingFolderWithItsParentsThenOpensIt) {
    RecordingDesktopServices desktop;
    const QString folder = home() + QStringLiteral("/Data Folders/deep/desktop");
    revealFolder(folder, desktop);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A folder that cannot be made (a file stands in its way) is still handed over.
    const QString blocked = home() + QStringLiteral("/file/desktop");
    writeFile(home() + QStringLiteral("/file"));
    revealFolder(blocked, desktop);
    EXPECT_EQ(desktop.calls, (QStringList{QStringLiteral("open ") + folder, QStringLiteral("open ") + blocked}));
}

} // namespace
