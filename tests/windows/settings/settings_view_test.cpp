/*
 * Drives a SettingsView built over fake platform services and checks both what its widgets show
 * and what its clicks cause. Each view test makes its own SettingsFixture, may set state on the
 * fakes first, then builds the view from services() and finds widgets by object name. Clicks are
 * followed into the settings, the sync or the recorded actions; changes made on those shared
 * objects are followed back into the widgets. The fixture has to outlive the view, because the
 * lambdas handed out by services() capture it. A separate table test covers shellLine without a
 * window.
 */
#include "windows/settings/settings_view.h"

#include "platform/preferences_domain.h"
#include "platform/prompter_hook.h"
#include "profiles/app_settings.h"
#include "profiles/hooks.h"
#include "profiles/profile_store.h"
#include "profiles/sync/cloud_sync.h"
#include "runtime/dock/dock_backups.h"
#include "services/updates/update_manager.h"
#include "ui/style/prominent_button.h"
#include "windows/settings/shell_line.h"

#include "fake_clock.h"
#include "fake_key_value_store.h"
#include "fake_login_item.h"
#include "fake_timer_scheduler.h"
#include "markup_check.h"
#include "recording_activation_policy.h"
#include "review.h"
#include "test_home.h"
#include "updates/fake_updater.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testsupport::home;

// The shared objects of a settings window, each of the test's own, with the outside calls recorded.
struct SettingsFixture {
    // Every path is placed under the test's home folder, so preferences, profiles and icons stay
    // out of the user's own. The updates get a version entry only, and the last lambda reports no
    // running profiles.
    SettingsFixture()
        : defaults(QString::fromLatin1(PreferencesDomain::appDomain), home() + QStringLiteral("/Preferences")),
          store(home() + QStringLiteral("/Quorvel/profiles.json"), home() + QStringLiteral("/Quorvel/Profiles"), clock,
                hooks),
          settings(defaults, loginItem, activationPolicy, hooks),
          sync(kv, defaults, store, settings, hooks, clock, home() + QStringLiteral("/Quorvel/Icons")),
          updates(testsupport::writeInfo({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("0.1.0")}}),
                  updater.factory(), timers, PrompterHook::shared(), [] { return QStringList(); }) {}

    // The lambdas capture this, so the fixture must stay alive and in place while a view uses
    // them. They read the installed version when called and not when made, so a test can change it
    // after the view is built.
    SettingsServices services() {
        return SettingsServices{
            .settings = settings,
            .cloud = sync,
            .updates = updates,
            .clock = clock,
            .setRouteSignInLinks =
                [this](bool on) {
                    // Recorded before the refusal is looked at, so a refused request still appears
                    // in routeCalls.
                    routeCalls.append(on);
                    if (!refuseSignInLinks)
                        settings.setRouteSignInLinks(on);
                },
            .hasDockBackup = &hasDockBackup,
            .restoreLatestDockBackup = [this] { actions.append(QStringLiteral("restore dock")); },
            .restartDock = [this] { actions.append(QStringLiteral("restart dock")); },
            .installedVersion = [this] { return installedVersion; },
            .installedDisplay = [this] { return installedDisplay; },
            .openURL = [this](const QUrl& url) { actions.append(QStringLiteral("open ") + url.toString()); },
            .binFolder = home() + QStringLiteral("/Library/Application Support/Quorvel/bin"),
            .homeFolder = home(),
        };
    }

    // Members are built in the order they are declared here, whatever the constructor's list says.
    // The clock and hooks must come before the store, and the store and settings before the sync
    // that takes them both.
    testsupport::FakeClock clock{QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC)};
    Hooks hooks;
    PreferencesDomain defaults;
    ProfileStore store;
    testsupport::FakeLoginItem loginItem;
    testsupport::RecordingActivationPolicy activationPolicy;
    AppSettings settings;
    testsupport::FakeKeyValueStore kv;
    CloudSync sync;
    testsupport::FakeTimerScheduler timers;
    testsupport::ManagedFakeUpdater updater;
    UpdateManager updates;
    // Equal to the version the compatibility note compares against, so a test that leaves it alone
    // sees no note.
    std::optional<QString> installedVersion = QStringLiteral("5.1231.2");
    // The text for the installed value, kept apart from the version because it also carries the
    // build. With no value the tab reads "Not found".
    std::optional<QString> installedDisplay = QStringLiteral("5.1231.2 (build 27)");
    // When true, the request to route sign-in links is recorded but the setting stays as it was.
    bool refuseSignInLinks = false;
    // The values the view asked for, in order, refused ones included.
    QList<bool> routeCalls;
    // Dock calls and opened addresses in the order they came, so one list comparison checks both
    // the calls and their order.
    QStringList actions;
};

// Searches the whole widget tree by object name. A miss is reported with the name but still
// returns null and lets the test go on, so a caller that uses the pointer more than once should
// assert it first.
template <typename T> T* child(QWidget& view, const char* name) {
    T* found = view.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// Shows the tab and saves what the window draws.
void screenshot(SettingsView& view, int tab, const QString& name) {
    // The tab is switched before the events run, so the layout work caused by the switch is done
    // when the picture is taken.
    view.setCurrentIndex(tab);
    QCoreApplication::processEvents();
    testsupport::grabForReview(view, name);
}

// The installed Claude's version comes from its own files: the Claude tab shows it, and the note that quotes it, as
// the characters it is.
TEST(SettingsView, MarkupInClaudesVersionShowsAsText) {
    SettingsFixture f;
    const QString sample = testsupport::markupSample(home());
    // Both values carry the sample because they reach different labels: the display text fills the
    // installed value, and the plain version is quoted in the note.
    f.installedVersion = sample;
    f.installedDisplay = sample;
    SettingsView view(f.services());
    view.setCurrentIndex(1);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_GE(testsupport::expectShownAsText(view, sample), 2) << "the installed version and the note";
}

TEST(SettingsView, TabsInOrderWithTheirSectionsInAFixedFrame) {
    SettingsFixture f;
    SettingsView view(f.services());
    // Read before the view is shown or resized, so the size must come from the view's own
    // construction.
    EXPECT_EQ(view.size(), QSize(540, 460));
    ASSERT_EQ(view.count(), 3);
    EXPECT_EQ(view.tabText(0), QStringLiteral("General"));
    EXPECT_EQ(view.tabText(1), QStringLiteral("Claude"));
    EXPECT_EQ(view.tabText(2), QStringLiteral("iCloud"));
    // Collects the labels whose object name ends in "Header", so a section's title needs such a
    // name to be seen here. The search follows the child tree, which makes the comparisons below
    // check the order of the sections too.
    const auto headers = [&view](int tab) {
        QStringList texts;
        for (const QLabel* label : view.widget(tab)->findChildren<QLabel*>())
            if (label->objectName().endsWith(QStringLiteral("Header")))
                texts.append(label->text());
        return texts;
    };
    EXPECT_EQ(headers(0), (QStringList{QStringLiteral("General"), QStringLiteral("Shortcuts"), QStringLiteral("Icons"),
                                       QStringLiteral("Quorvel Updates")}));
    EXPECT_EQ(headers(1),
              (QStringList{QStringLiteral("Updates"), QStringLiteral("Sign-in"), QStringLiteral("Shell commands")}));
    EXPECT_EQ(headers(2), QStringList{QStringLiteral("iCloud")});
}

TEST(SettingsView, GeneralSwitchesWriteTheSettingsAndShowWhatTheSystemDid) {
    SettingsFixture f;
    SettingsView view(f.services());
    auto* showInDock = child<QCheckBox>(view, "showInDock");
    auto* quitProfiles = child<QCheckBox>(view, "quitProfilesWithApp");
    auto* shortcuts = child<QCheckBox>(view, "profileShortcuts");
    auto* profileIcons = child<QCheckBox>(view, "useProfileIcons");
    auto* launchAtLogin = child<QCheckBox>(view, "launchAtLogin");
    ASSERT_TRUE(showInDock && quitProfiles && shortcuts && profileIcons && launchAtLogin);
    EXPECT_EQ(showInDock->isChecked(), f.settings.showInDock());
    EXPECT_EQ(profileIcons->isChecked(), f.settings.useProfileIcons());

    // Each switch is clicked once from its fresh state. The first two start off and end on;
    // showInDock starts on and ends off.
    quitProfiles->click();
    EXPECT_TRUE(f.settings.quitProfilesWithApp());
    shortcuts->click();
    EXPECT_TRUE(f.settings.profileShortcuts());
    showInDock->click();
    EXPECT_FALSE(f.settings.showInDock());
    // Leaving the Dock has to reach the activation policy as well as the stored setting; the last
    // recorded policy is the one in force.
    EXPECT_EQ(f.activationPolicy.policies.last(), ActivationPolicy::Policy::accessory);
    // A change made elsewhere (sync, another window) shows at once.
    f.settings.setUseProfileIcons(!f.settings.useProfileIcons());
    // No refresh() and no event processing come between the setter and this check, so the view
    // must update within the setter's own call.
    EXPECT_EQ(profileIcons->isChecked(), f.settings.useProfileIcons());

    // The system refuses the login item: the switch goes back to off.
    f.loginItem.fail = true;
    // The click checks the box by itself before the system answers, so after the refusal the view
    // has to set it back. The single "register" call also shows that nothing is retried or undone.
    launchAtLogin->click();
    EXPECT_EQ(f.loginItem.calls, QStringList{QStringLiteral("register")});
    EXPECT_FALSE(f.settings.launchAtLogin());
    EXPECT_FALSE(launchAtLogin->isChecked());
    // Waiting for the user's approval is not on either.
    f.loginItem.fail = false;
    f.loginItem.current = LoginItem::Status::requiresApproval;
    launchAtLogin->click();
    EXPECT_FALSE(launchAtLogin->isChecked());
    // With the status back at notRegistered and nothing refusing, the same click succeeds, so the
    // two failed attempts left the switch usable.
    f.loginItem.current = LoginItem::Status::notRegistered;
    launchAtLogin->click();
    EXPECT_TRUE(launchAtLogin->isChecked());
}

// The login item could not be renewed at start: the switch still reads on, as the system reports, and the reason
// stands under it until a write succeeds.
TEST(SettingsView, ALoginItemThatCouldNotBeRenewedSaysSo) {
    SettingsFixture f;
    SettingsView view(f.services());
    auto* problem = child<QLabel>(view, "loginItemProblem");
    ASSERT_TRUE(problem);
    // The item is first registered in the normal way, so that there is a registration to renew and
    // the switch is on before the failure.
    child<QCheckBox>(view, "launchAtLogin")->click();
    ASSERT_TRUE(f.settings.launchAtLogin());
    // isHidden() tells whether the widget itself was hidden, even though the window has not been
    // shown yet. isVisible() would be false here in either case and prove nothing.
    EXPECT_TRUE(problem->isHidden());

    // Only the renewal fails. The earlier registration still stands, which is why the switch stays
    // on while the reason appears.
    f.loginItem.fail = true;
    f.settings.renewLoginItem();
    EXPECT_TRUE(child<QCheckBox>(view, "launchAtLogin")->isChecked());
    EXPECT_FALSE(problem->isHidden());
    EXPECT_TRUE(problem->text().startsWith(QStringLiteral("The login item couldn't be renewed")))
        << problem->text().toStdString();
    screenshot(view, 0, QStringLiteral("settings-login-item-not-renewed.png"));

    f.loginItem.fail = false;
    // The setting is already on at this point, so the setter must not stop early at an unchanged
    // value: the reason would then stay under the switch after a successful write.
    f.settings.setLaunchAtLogin(true);
    EXPECT_TRUE(problem->isHidden());
}

TEST(SettingsView, DockButtonsAndTheRestoreButtonOnceABackupExists) {
    SettingsFixture f;
    SettingsView view(f.services());
    auto* restore = child<QPushButton>(view, "restoreDock");
    auto* refresh = child<QPushButton>(view, "refreshDock");
    ASSERT_TRUE(restore && refresh);
    // A fresh test home holds no Dock backup, so the button starts hidden.
    EXPECT_TRUE(restore->isHidden());
    screenshot(view, 0, QStringLiteral("settings-general.png"));

    // Makes a real backup with a single pinned tile, since the fixture passes the real
    // hasDockBackup and not a fake answer.
    backupDockApps({QVariantMap{{QStringLiteral("tile-type"), QStringLiteral("file-tile")}}});
    ASSERT_TRUE(hasDockBackup());
    // The window asks again at its next drawing, which any change of the shared objects causes.
    f.settings.setQuitProfilesWithApp(!f.settings.quitProfilesWithApp());
    EXPECT_FALSE(restore->isHidden());
    EXPECT_EQ(restore->toolTip(), QStringLiteral("Quorvel saves a copy of your pinned Dock apps before it changes "
                                                 "them. This puts the newest copy back and restarts the Dock."));
    // The recorded list must match exactly, so each button makes one call and the restore button
    // does not also ask for a restart of its own.
    restore->click();
    refresh->click();
    EXPECT_EQ(f.actions, (QStringList{QStringLiteral("restore dock"), QStringLiteral("restart dock")}));
    screenshot(view, 0, QStringLiteral("settings-general-dock-backup.png"));
}

// Runs the tab once for each relation between the installed version and the tested 5.1231.2.
// 5.1231.2.0 counts as equal because the missing fourth number is taken as zero, 5.1232 is newer
// because 1232 is above 1231, and 5.1200.1 is older because 1200 is below it.
TEST(SettingsView, InstalledClaudeAndTheCompatibilityNote) {
    // The version decides the note and is quoted in it, while the display text is what the
    // installed value shows. The "newer" case keeps them apart: the tab reads "5.1232 (build 3)"
    // and the note says "Claude 5.1232".
    struct Case {
        const char* what;
        std::optional<QString> version;
        std::optional<QString> display;
        QString shown;
        // Empty: no note.
        QString symbol;
        // The note is checked at its start and its end only, so wording in the middle can change
        // without touching the table.
        QString textStart;
        QString textEnd;
    };
    const QString newerEnd = QStringLiteral("Updating is at your own risk; otherwise wait for the Quorvel update.");
    const QString olderEnd = QStringLiteral("Update Claude to the latest version (claude.ai/download), then Quorvel "
                                            "refreshes your profiles.");
    for (const Case& c : {
             Case{"none installed", std::nullopt, std::nullopt, QStringLiteral("Not found"), {}, {}, {}},
             Case{"tested version",
                  QStringLiteral("5.1231.2"),
                  QStringLiteral("5.1231.2 (build 27)"),
                  QStringLiteral("5.1231.2 (build 27)"),
                  {},
                  {},
                  {}},
             Case{"tested version, extra zero",
                  QStringLiteral("5.1231.2.0"),
                  QStringLiteral("5.1231.2.0"),
                  QStringLiteral("5.1231.2.0"),
                  {},
                  {},
                  {}},
             Case{"newer", QStringLiteral("5.1232"), QStringLiteral("5.1232 (build 3)"),
                  QStringLiteral("5.1232 (build 3)"), QStringLiteral("exclamationmark.triangle.fill"),
                  QStringLiteral("Claude 5.1232 is newer than the 5.1231.2 Quorvel was tested with. Claude was updated "
                                 "to a version newer"),
                  newerEnd},
             Case{"older", QStringLiteral("5.1200.1"), QStringLiteral("5.1200.1"), QStringLiteral("5.1200.1"),
                  QStringLiteral("arrow.down.circle.fill"),
                  QStringLiteral("Claude 5.1200.1 is older than the 5.1231.2 Quorvel was tested with. Your Claude is "
                                 "older than the version"),
                  olderEnd},
         }) {
        // Made anew for each case, because the check of the download button expects the list of
        // actions to hold that one click alone.
        SettingsFixture f;
        f.installedVersion = c.version;
        f.installedDisplay = c.display;
        SettingsView view(f.services());
        // Laid out as the window shows it: a value shortens to the room it is given.
        view.setCurrentIndex(1);
        view.show();
        QCoreApplication::processEvents();
        auto* installed = child<QLabel>(view, "installedClaude");
        auto* note = child<QWidget>(view, "compatNote");
        auto* text = child<QLabel>(view, "compatNoteText");
        auto* symbol = child<QLabel>(view, "compatNoteSymbol");
        ASSERT_TRUE(installed && note && text && symbol);
        EXPECT_EQ(installed->text(), c.shown) << c.what;
        // The note hides as a whole, so its text and symbol are read only in the cases that show
        // it.
        EXPECT_EQ(note->isHidden(), c.symbol.isEmpty()) << c.what;
        if (!c.symbol.isEmpty()) {
            // The symbol is compared by the name kept in the label's property, so no pixels need
            // comparing.
            EXPECT_EQ(symbol->property("symbol").toString(), c.symbol) << c.what;
            EXPECT_TRUE(text->text().startsWith(c.textStart)) << c.what << ": " << text->text().toStdString();
            EXPECT_TRUE(text->text().endsWith(c.textEnd)) << c.what << ": " << text->text().toStdString();
            // Orange, and dark enough to read on the window as small text does.
            const QColor orange = text->palette().color(QPalette::WindowText);
            // The hue is an angle in degrees, and Qt gives -1 for a colour without hue, so grey or
            // black text fails the range too.
            EXPECT_TRUE(orange.hue() >= 25 && orange.hue() <= 40) << c.what << ": hue " << orange.hue();
            EXPECT_GE(contrastRatio(orange, view.palette().color(QPalette::Window)), 4.5) << c.what;
            // The case's name becomes part of the file name, as in settings-claude-newer.png, so
            // the two pictures do not overwrite each other.
            screenshot(view, 1, QStringLiteral("settings-claude-%1.png").arg(QString::fromLatin1(c.what)));
        }
        // The download button stays whatever is installed.
        auto* download = child<QPushButton>(view, "getLatestClaude");
        ASSERT_TRUE(download);
        // Clicked in the "none installed" case as well, where the download matters most.
        download->click();
        EXPECT_EQ(f.actions, QStringList{QStringLiteral("open https://claude.ai/download")}) << c.what;
    }
}

// The installed version comes from Claude's own files and may be long, with no space in it: the tab keeps the
// window's width, the installed value shortens in the middle, whole in its tooltip, and the note that quotes it
// wraps inside the version.
TEST(SettingsView, ALongInstalledVersionKeepsTheTabInTheWindow) {
    SettingsFixture f;
    // Still read as newer than 5.1231.2 from its leading 5.1232.0, in spite of the text that
    // follows, so the note appears and quotes all of it.
    const QString version =
        QStringLiteral("5.1232.0-nightly.20261218.engineering-platform+sha.0123456789abcdef0123456789abcdef01234567");
    f.installedVersion = version;
    f.installedDisplay = version + QStringLiteral(" (build 2026121801)");
    SettingsView view(f.services());
    // Taken before the labels are examined: the shortened text and the wrapped height exist only
    // once the tab has been laid out at its real width.
    screenshot(view, 1, QStringLiteral("settings-claude-long-version.png"));

    auto* installed = child<QLabel>(view, "installedClaude");
    auto* note = child<QLabel>(view, "compatNoteText");
    auto* tab = child<QScrollArea>(view, "claudeTab");
    ASSERT_TRUE(installed && note && tab);
    EXPECT_EQ(view.size(), QSize(540, 460));
    EXPECT_TRUE(installed->text().contains(QStringLiteral("…"))) << installed->text().toStdString();
    EXPECT_TRUE(installed->text().endsWith(QStringLiteral("(build 2026121801)"))) << installed->text().toStdString();
    EXPECT_EQ(installed->toolTip().toStdString(), f.installedDisplay->toStdString());
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("Claude ") + version + QStringLiteral(" is newer than")));
    const QRect viewport = tab->viewport()->rect();
    for (QWidget* part : std::initializer_list<QWidget*>{installed, note}) {
        SCOPED_TRACE(part->objectName().toStdString());
        // The label's rectangle in the viewport's coordinates, which must lie inside it entirely.
        // A label at x 20 that grew to a width of 530 would end at 550, past the 540 of the
        // window, and fail.
        const QRect shown(part->mapTo(tab->viewport(), QPoint(0, 0)), part->size());
        EXPECT_TRUE(viewport.contains(shown))
            << "at " << shown.x() << "," << shown.y() << " size " << shown.width() << "x" << shown.height();
    }
    // heightForWidth gives the height the wrapped text needs at the present width; a smaller label
    // would cut off its last lines.
    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "every line of the note shows";
}

TEST(SettingsView, ANewlyInstalledClaudeShowsAtTheNextDrawing) {
    SettingsFixture f;
    SettingsView view(f.services());
    auto* note = child<QWidget>(view, "compatNote");
    ASSERT_TRUE(note);
    // The fixture starts with the tested version, so the note that appears later can only come
    // from the change below.
    EXPECT_TRUE(note->isHidden());
    // Assigning these fields tells the view nothing. It learns of them when refresh() calls the
    // lambdas again.
    f.installedVersion = QStringLiteral("6.0");
    f.installedDisplay = QStringLiteral("6.0");
    // The engine publishes a change (a profile opened): the owner redraws the window.
    view.refresh();
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(child<QLabel>(view, "installedClaude")->text(), QStringLiteral("6.0"));
}

TEST(SettingsView, SignInSwitchGoesThroughTheEngineAndShowsTheSetting) {
    SettingsFixture f;
    // Set before the view is built, so the test starts from a known state and not from the
    // default.
    f.settings.setRouteSignInLinks(false);
    SettingsView view(f.services());
    auto* signIn = child<QCheckBox>(view, "routeSignInLinks");
    ASSERT_TRUE(signIn);
    EXPECT_FALSE(signIn->isChecked());
    // The click goes to the fixture's lambda, which records true and writes the setting; the box
    // then shows the setting. The second click takes the same way with false.
    signIn->click();
    EXPECT_TRUE(signIn->isChecked());
    signIn->click();
    EXPECT_FALSE(signIn->isChecked());
    EXPECT_EQ(f.routeCalls, (QList<bool>{true, false}));
    // When the switch does not change, the box shows that and not the click.
    f.refuseSignInLinks = true;
    // The click checks the box by itself, and as the setting stays unchanged no change of it can
    // bring the box back. The view has to read the setting again after its request.
    signIn->click();
    EXPECT_FALSE(signIn->isChecked());
    // The third entry shows that the request was made and refused, and not left out by the view.
    EXPECT_EQ(f.routeCalls, (QList<bool>{true, false, true}));
}

TEST(SettingsView, ShellLineShownAndCopiedExactly) {
    SettingsFixture f;
    SettingsView view(f.services());
    auto* line = child<QLabel>(view, "shellLine");
    auto* copy = child<QPushButton>(view, "copyShellLine");
    ASSERT_TRUE(line && copy);
    // The double quotes keep the path in one piece despite the space in "Application Support" and
    // still let the shell expand $HOME and $PATH, which single quotes would not.
    const QString expected = QStringLiteral("export PATH=\"$HOME/Library/Application Support/Quorvel/bin:$PATH\"");
    EXPECT_EQ(line->text(), expected);
    EXPECT_TRUE(line->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(copy->text(), QStringLiteral("Copy"));
    // Puts other text on the clipboard first, so a line left there earlier cannot make the check
    // pass.
    QApplication::clipboard()->setText(QStringLiteral("something else"));
    copy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));
    // It stays "Copied" for as long as the window lives.
    view.refresh();
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));
    screenshot(view, 1, QStringLiteral("settings-claude-copied.png"));
}

// The home is replaced only at the start of the path and only when a slash follows it. For
// /home/ann2/bin the home /home/ann matches the first characters, but the next one is "2", so the
// path stays whole. A home given as /home/ann/ gives the same result as one without the slash.
TEST(ShellLine, OnlyALeadingHomeFollowedByASlashBecomesHome) {
    struct Case {
        const char* what;
        QString bin;
        QString home;
        QString line;
    };
    for (const Case& c : {
             Case{"usual folders", QStringLiteral("/home/ann/Library/Application Support/Quorvel/bin"),
                  QStringLiteral("/home/ann"),
                  QStringLiteral("export PATH=\"$HOME/Library/Application Support/Quorvel/bin:$PATH\"")},
             Case{"home path again further on", QStringLiteral("/home/ann/x/home/ann/bin"), QStringLiteral("/home/ann"),
                  QStringLiteral("export PATH=\"$HOME/x/home/ann/bin:$PATH\"")},
             Case{"home path inside, not leading", QStringLiteral("/data/home/ann/bin"), QStringLiteral("/home/ann"),
                  QStringLiteral("export PATH=\"/data/home/ann/bin:$PATH\"")},
             Case{"sibling that begins like the home", QStringLiteral("/home/ann2/bin"), QStringLiteral("/home/ann"),
                  QStringLiteral("export PATH=\"/home/ann2/bin:$PATH\"")},
             Case{"home given with a slash", QStringLiteral("/home/ann/bin"), QStringLiteral("/home/ann/"),
                  QStringLiteral("export PATH=\"$HOME/bin:$PATH\"")},
         })
        EXPECT_EQ(shellLine(c.bin, c.home), c.line) << c.what;
}

TEST(SettingsView, SyncRowFollowsTheSwitch) {
    SettingsFixture f;
    // The account is there from the start, so the first click on the switch can sync straight
    // away.
    f.kv.account = true;
    f.sync.setEnabled(false);
    SettingsView view(f.services());
    auto* enabled = child<QCheckBox>(view, "cloudSyncEnabled");
    auto* row = child<QWidget>(view, "cloudStatusRow");
    auto* status = child<QLabel>(view, "cloudStatus");
    auto* last = child<QLabel>(view, "cloudLastSync");
    auto* syncNow = child<QPushButton>(view, "cloudSyncNow");
    ASSERT_TRUE(enabled && row && status && last && syncNow);
    EXPECT_FALSE(enabled->isChecked());
    EXPECT_TRUE(row->isHidden());
    screenshot(view, 2, QStringLiteral("settings-icloud-off.png"));

    // Turning it on syncs at once; the row shows the status and the time of that sync.
    enabled->click();
    EXPECT_TRUE(f.sync.enabled());
    EXPECT_FALSE(row->isHidden());
    // Compared with the sync's own text, so the wording is free to change. The next check is
    // needed because two empty texts would match as well.
    EXPECT_EQ(status->text(), f.sync.status());
    EXPECT_FALSE(status->text().isEmpty());
    ASSERT_TRUE(f.sync.lastSync().isValid());
    EXPECT_FALSE(last->isHidden());
    // The fixture's clock gives the sync its time and the view its present, so the text does not
    // depend on how long the test runs.
    EXPECT_EQ(last->text(), QStringLiteral("just now"));
    // Only a rise of the count is asked for, since one sync may synchronize the store more than
    // once.
    const int before = f.kv.synchronizations;
    syncNow->click();
    EXPECT_GT(f.kv.synchronizations, before);
    screenshot(view, 2, QStringLiteral("settings-icloud-on.png"));

    // Without the sync folder, the row says what to set up, whole.
    f.kv.account = false;
    // The account goes while the switch stays on; this click runs the sync that finds out and
    // changes the status.
    syncNow->click();
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Set up a file-sync tool"))) << status->text().toStdString();
    // The layouts take a turn of the loop each to make the row as tall as the new text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->height() >= status->heightForWidth(status->width()); }, 1000));
    screenshot(view, 2, QStringLiteral("settings-icloud-no-folder.png"));

    enabled->click();
    EXPECT_FALSE(f.sync.enabled());
    EXPECT_TRUE(row->isHidden());
}

// A failed sync names the file it could not write. However long its path, the reason reads whole in the window's
// fixed frame, and the time of the last sync and "Sync Now" stay in it, so the user can retry.
TEST(SettingsView, ALongFailureReadsWholeWithSyncNowInReach) {
    // Each path begins with a slash because it is used twice: after home() as the file to refuse,
    // and after "~" as the text the status must end with. The first can wrap at its spaces; the
    // second has none, so the label must break inside the name.
    const struct {
        const char* what;
        QString refused;
    } cases[] = {
        {"a path of many words", QStringLiteral("/Library/Mobile Documents/Quorvel/a folder the sync tool left "
                                                "read-only/profiles-and-settings/doc")},
        {"a name of 72 characters without a space", u'/' + QString(72, u'n') + QStringLiteral("/doc")},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.what);
        SettingsFixture f;
        f.kv.account = true;
        // This sync has to succeed before the path is refused, as it sets the time that must
        // remain on show after the failure.
        f.sync.setEnabled(true);
        ASSERT_TRUE(f.sync.lastSync().isValid());
        f.kv.refusedPath = home() + given.refused;
        // Fails on the refused path. The view is built only afterwards, so it has to show the
        // failure from its first drawing.
        f.sync.syncNow();
        ASSERT_TRUE(f.sync.status().startsWith(QStringLiteral("Not synced: "))) << f.sync.status().toStdString();
        SettingsView view(f.services());
        // The length of the path tells the pictures apart: the second case has 1 + 72 + 4 = 77
        // characters, the first has more.
        screenshot(view, 2, QStringLiteral("settings-icloud-failed-%1.png").arg(given.refused.size()));

        auto* status = child<QLabel>(view, "cloudStatus");
        auto* last = child<QLabel>(view, "cloudLastSync");
        auto* syncNow = child<QPushButton>(view, "cloudSyncNow");
        auto* footer = child<QLabel>(view, "iCloudSectionFooter");
        auto* tab = child<QScrollArea>(view, "iCloudTab");
        ASSERT_TRUE(status && last && syncNow && footer && tab);
        EXPECT_EQ(status->text(), f.sync.status());
        // The file is named from the home folder.
        EXPECT_TRUE(
            status->text().endsWith(QStringLiteral("(~") + given.refused + QStringLiteral(": Permission denied)")))
            << status->text().toStdString();
        // The full home path must not appear anywhere in the text, not only be missing from its
        // end.
        EXPECT_FALSE(status->text().contains(home())) << status->text().toStdString();
        EXPECT_EQ(view.width(), 540) << "the window keeps its fixed width";
        const QRect viewport = tab->viewport()->rect();
        // These parts must all fit in the viewport together, without scrolling, while the long
        // reason is shown.
        for (QWidget* part : std::initializer_list<QWidget*>{status, last, syncNow, footer}) {
            SCOPED_TRACE(part->objectName().toStdString());
            // Unlike isHidden(), this also needs every parent widget to be shown.
            EXPECT_TRUE(part->isVisible());
            const QRect shown(part->mapTo(tab->viewport(), QPoint(0, 0)), part->size());
            EXPECT_TRUE(viewport.contains(shown))
                << "at " << shown.x() << "," << shown.y() << " size " << shown.width() << "x" << shown.height();
        }
        // The status is as tall as its wrapped lines, so none is cut off.
        EXPECT_GE(status->height(), status->heightForWidth(status->width()));
        const int before = f.kv.synchronizations;
        // Sends mouse events to the middle of the button, where click() would call it directly.
        QTest::mouseClick(syncNow, Qt::LeftButton);
        // The path is still refused, so the retry shows in the count and not in a better status.
        EXPECT_GT(f.kv.synchronizations, before);
    }
}

// Every text of every tab reads at 4.5:1 where it is drawn, the secondary and fainter ones included: the footers, the
// installed version, the shell line, the sync status and the time of the last sync.
TEST(SettingsView, EveryTextReadsWhereItIsDrawn) {
    SettingsFixture f;
    f.kv.account = true;
    f.sync.setEnabled(true);
    ASSERT_TRUE(f.sync.lastSync().isValid());
    SettingsView view(f.services());
    view.show();
    // Counts the labels checked, so the test cannot pass because the loop skipped them all.
    int measured = 0;
    for (int tab = 0; tab < view.count(); ++tab) {
        // Has to come before the labels are read: those on a tab that is not current are not
        // visible and would be skipped.
        screenshot(view, tab, QStringLiteral("settings-contrast-%1.png").arg(tab));
        // The tab's content is measured whole, as it scrolls.
        auto* scroll = qobject_cast<QScrollArea*>(view.widget(tab));
        ASSERT_TRUE(scroll && scroll->widget()) << tab;
        for (QLabel* label : scroll->widget()->findChildren<QLabel*>()) {
            // A hidden or empty label draws no text to measure. A label merely scrolled out of
            // sight still counts as visible and is measured.
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            const qreal ratio = testsupport::drawnTextContrast(*scroll->widget(), *label);
            EXPECT_GE(ratio, 4.5) << label->objectName().toStdString() << " “" << label->text().left(40).toStdString()
                                  << "” on tab " << tab;
            ++measured;
        }
    }
    // Confirms that the time of the last sync was really filled in, and so was among the texts
    // measured.
    EXPECT_EQ(child<QLabel>(view, "cloudLastSync")->text(), QStringLiteral("just now"));
    EXPECT_GE(measured, 10);
}

TEST(SettingsView, SyncOnWithoutASyncShowsTheStatusWithoutATime) {
    SettingsFixture f;
    // Without an account nothing syncs.
    f.kv.account = false;
    // The switch can be on although no sync has run. The row follows the switch, and the time
    // follows the last sync.
    f.sync.setEnabled(true);
    SettingsView view(f.services());
    auto* row = child<QWidget>(view, "cloudStatusRow");
    auto* status = child<QLabel>(view, "cloudStatus");
    auto* last = child<QLabel>(view, "cloudLastSync");
    ASSERT_TRUE(row && status && last);
    EXPECT_FALSE(row->isHidden());
    EXPECT_EQ(status->text(), f.sync.status());
    EXPECT_FALSE(f.sync.lastSync().isValid());
    EXPECT_TRUE(last->isHidden());
}

} // namespace
} // namespace quorvel
