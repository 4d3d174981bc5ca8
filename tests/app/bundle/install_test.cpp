/*
 * Runs the real install script in the test's home folder and checks what it leaves there: the app
 * bundle, the link handler, the menu entry and the icon. Two further tests start programs through
 * desktop entries, one for the app and one for a profile's launcher. Programs started that way are
 * not direct children of the test, so it makes itself a subreaper, finds them by searching /proc,
 * and then ends and reaps them. The subreaper setting has to be in place before anything is
 * launched.
 */
#include "platform/app_bundle.h"
#include "platform/menu_entries.h"
#include "platform/preferences_domain.h"
#include "profiles/app_paths.h"
#include "profiles/profile_store.h"
#include "runtime/app_copy/launcher_app.h"
#include "platform/linux/desktop_entry.h"
#include "platform/url_schemes.h"

#include "desktop_launch.h"
#include "fake_clock.h"
#include "fixture_app.h"
#include "hang_deadline.h"
#include "hook_recorder.h"
#include "stored_profile.h"
#include "test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

using namespace quorvel;
using testsupport::home;

namespace {

// Runs the install step as a user would, in this test's home; gives its exit code.
int install() {
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The script runs in a separate process, so the build folder compiled into this test is handed
    // over through the environment.
    env.insert(QStringLiteral("QUORVEL_BUILD_DIR"), QStringLiteral(QUORVEL_BUILD_DIR));
    script.setProcessEnvironment(env);
    // The script's output goes straight to the test's own, where it helps explain a failed
    // install.
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral("bash"), {QStringLiteral(QUORVEL_SCRIPTS_DIR "/install.sh")});
    // False after 60 seconds, and also when bash could not be started. Killing and waiting again
    // keeps a hung script from outliving the call; -1 then fails the callers' comparison with 0.
    if (!script.waitForFinished(60000)) {
        script.kill();
        script.waitForFinished();
        return -1;
    }
    // The exit code means something only after a normal exit, so a crash is reported as -1 too.
    return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
}

// Starts from a home that already holds an older install and a list of defaults, so it covers
// replacing as well as adding. The list has one line the install must change, the old handler of
// the scheme, and two it must leave alone, in different sections.
TEST(Install, CopiesTheBundleAndMakesItTheHandlerOfItsLinksKeepingTheOtherDefaults) {
    const QString mimeapps = home() + QStringLiteral("/.config/mimeapps.list");
    testsupport::writeFile(mimeapps, "[Default Applications]\n"
                                     "text/html=firefox.desktop\n"
                                     "x-scheme-handler/quorvel=old-handler.desktop\n"
                                     "\n"
                                     "[Added Associations]\n"
                                     "image/png=viewer.desktop;\n");
    const QString bundle = home() + QStringLiteral("/Applications/Quorvel.app");
    // An earlier install left a file the new build no longer has.
    testsupport::writeFile(bundle + QStringLiteral("/Contents/MacOS/stale-tool"), "old");

    ASSERT_EQ(install(), 0);

    // The leftover would survive a copy laid over the old bundle; its absence shows that the
    // bundle was replaced.
    EXPECT_FALSE(QFileInfo::exists(bundle + QStringLiteral("/Contents/MacOS/stale-tool")));
    EXPECT_EQ(bundle::identifier(bundle), QStringLiteral("com.quorvel.app"));
    EXPECT_EQ(bundle::executablePath(bundle), bundle + QStringLiteral("/Contents/MacOS/quorvel"));
    for (const char* tool : {"quorvel", "quorvel-codesign", "quorvel-defaults", "quorvel-handler", "quorvel-iconutil",
                             "quorvel-open", "quorvel-xattr"}) {
        const QFileInfo file(bundle + QStringLiteral("/Contents/MacOS/") + QString::fromLatin1(tool));
        EXPECT_TRUE(file.isFile() && file.isExecutable()) << tool;
    }

    // The desktop now opens quorvel:// links with the installed app.
    EXPECT_EQ(schemes::defaultApplication(QStringLiteral("quorvel")), bundle);
    const QByteArray list = testsupport::readFile(mimeapps);
    EXPECT_EQ(desktop::defaultApplications(list, QStringLiteral("text/html")),
              QStringList{QStringLiteral("firefox.desktop")});
    // This line is in the other section, which defaultApplications is not asked about, so the raw
    // bytes are searched.
    EXPECT_TRUE(list.contains("image/png=viewer.desktop;")) << list.constData();
    const QStringList handlers = desktop::defaultApplications(list, QStringLiteral("x-scheme-handler/quorvel"));
    // An assertion, because first() below must not be called on an empty list.
    ASSERT_FALSE(handlers.isEmpty());
    const QByteArray entry =
        testsupport::readFile(home() + QStringLiteral("/.local/share/applications/") + handlers.first());
    const QMap<QString, QString> keys = desktop::entryKeys(entry);
    const QStringList exec = desktop::execWords(keys.value(QStringLiteral("Exec")));
    ASSERT_EQ(exec.size(), 2);
    // The command in the entry is a symbolic link, so its target is compared with the installed
    // program, not the path itself.
    EXPECT_EQ(QFileInfo(exec.first()).symLinkTarget(), bundle + QStringLiteral("/Contents/MacOS/quorvel"));
    // The desktop entry code for a single link, which the desktop replaces with the address being
    // opened.
    EXPECT_EQ(exec.last(), QStringLiteral("%u"));
    EXPECT_TRUE(
        keys.value(QStringLiteral("MimeType")).split(u';').contains(QStringLiteral("x-scheme-handler/quorvel")));

    // The same entry lists the app in the menu, with its name and its icon.
    EXPECT_FALSE(keys.contains(QStringLiteral("NoDisplay")));
    EXPECT_EQ(keys.value(QStringLiteral("Name")), QStringLiteral("Quorvel"));
    EXPECT_EQ(keys.value(QStringLiteral("Categories")), QStringLiteral("Utility;"));
    const QImage icon(home() + QStringLiteral("/.local/share/icons/hicolor/256x256/apps/") +
                      keys.value(QStringLiteral("Icon")) + QStringLiteral(".png"));
    // An image that cannot be loaded has size 0 by 0, so this also fails when the icon file is
    // missing.
    EXPECT_EQ(icon.size(), QSize(256, 256));
    // An empty report means that the validation found nothing to say.
    EXPECT_EQ(testsupport::validationReport(home() + QStringLiteral("/.local/share/applications/") + handlers.first()),
              QString());

    // Installing again replaces the copy and leaves one line for the scheme.
    ASSERT_EQ(install(), 0);
    // Comparing with the handlers of the first run shows that a repeated install neither adds a
    // second one nor changes its name.
    EXPECT_EQ(desktop::defaultApplications(testsupport::readFile(mimeapps), QStringLiteral("x-scheme-handler/quorvel")),
              handlers);
    // Nothing but the app is left in the folder.
    EXPECT_EQ(QDir(home() + QStringLiteral("/Applications"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Quorvel.app")});
}

// The process running the program at the path; 0 when there is none.
qint32 processRunning(const QString& program) {
    // Looks at each numbered folder in /proc and compares the target of its exe link with the
    // program. The kernel gives the resolved path there, so a program started through a symbolic
    // link is still found, but the path passed in must not contain links itself. Names that are
    // not numbers are skipped, and a link that cannot be read gives an empty target, which does
    // not match.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint32 pid = entry.toInt(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == program)
            return pid;
    }
    return 0;
}

// Launches the scheme's handler entry without a link, waits until the installed program is
// running, then asks it to end with SIGTERM and expects it to do so in time.
TEST(Install, TheMenuEntryStartsTheInstalledApp) {
    // gio starts the app and ends: the app lands here, to be reaped once it has ended.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ASSERT_EQ(install(), 0);
    const QStringList handlers =
        desktop::defaultApplications(testsupport::readFile(home() + QStringLiteral("/.config/mimeapps.list")),
                                     QStringLiteral("x-scheme-handler/quorvel"));
    // The test's home starts without other handlers, so just the installed one is expected.
    ASSERT_EQ(handlers.size(), 1);
    const QString program = home() + QStringLiteral("/Applications/Quorvel.app/Contents/MacOS/quorvel");

    // The offscreen platform lets the app start where there is no display.
    ASSERT_EQ(testsupport::gioLaunch(home() + QStringLiteral("/.local/share/applications/") + handlers.first(), {},
                                     {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}}),
              0);
    qint32 pid = 0;
    // The lambda stores the pid while it polls, so the value that ended the wait is the one
    // signalled next. This is an assertion because going on with 0 would send the signal to the
    // test's own process group.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (pid = processRunning(program)) != 0; }, quorvel::testsupport::hangDeadlineMs));
    ::kill(pid, SIGTERM);
    // With WNOHANG, waitpid returns 0 while the app runs and its pid once it has ended, which also
    // reaps it. It works only for children, which the app became through the subreaper setting.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, quorvel::testsupport::hangDeadlineMs));
}

// The process whose arguments hold the argument; 0 when there is none.
qint32 processWithArgument(const QByteArray& argument) {
    // Arguments in cmdline are separated by zero bytes, so splitting there compares whole
    // arguments: a search for "--user-data-dir=/p/Work" does not find "--user-data-dir=/p/Work2".
    // The number check comes first, so a folder that is not a process is not opened.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint32 pid = entry.toInt(&number);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (number && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(argument))
            return pid;
    }
    return 0;
}

// Ends and reaps what the test started, which the subreaper setting made its children.
void endStarted(const QList<qint32>& pids) {
    // All are killed before any is waited for, so a slow wait for one does not leave the others
    // running. The check for pids above 0 skips programs that were not found; kill with 0 would
    // hit the test's whole process group.
    for (const qint32 pid : pids) {
        if (pid > 0)
            ::kill(pid, SIGKILL);
    }
    for (const qint32 pid : pids) {
        if (pid > 0) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; },
                                        quorvel::testsupport::hangDeadlineMs));
        }
    }
}

// After an install, a launcher listed in the menu opens its profile in the installed app, with the shared Claude.
TEST(Install, ALaunchersMenuEntryOpensItsProfileInTheInstalledApp) {
    // The setting belongs to the process, so it is made here too and the test also works when run
    // alone.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ASSERT_EQ(install(), 0);
    const QString installed = home() + QStringLiteral("/Applications/Quorvel.app");
    // The fixture app goes into the same Applications folder as the installed one. It has to
    // follow the install and precede the launch.
    testsupport::makeFixtureApp(home() + QStringLiteral("/Applications"));
    testsupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    testsupport::HookRecorder recorder;
    ProfileStore store(paths::profilesFileURL(), paths::profilesRootURL(), clock, recorder.hooks);
    const Profile work = testsupport::addStoredProfile(store, QStringLiteral("Work"));
    PreferencesDomain defaults(QString::fromLatin1(PreferencesDomain::appDomain));
    defaults.setBool(QStringLiteral("useProfileIcons"), false);
    defaults.setBool(QStringLiteral("explainedPermissionPrompts"), true);

    // The launcher as the installed app writes it: its script hands the link to the installed app.
    const QString launcher = createLauncher(work).bundle;
    testsupport::writeFile(launcher + QStringLiteral("/Contents/MacOS/launch"),
                           launcherScript(work, installed).toUtf8());
    // The entry and the icon checked below both take their names from the launcher's id, which is
    // derived from the profile.
    const QString entry = menu::entryPath(launcherEntryId(work));
    EXPECT_EQ(testsupport::validationReport(entry), QString());
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/.local/share/icons/hicolor/256x256/apps/") +
                                  launcherEntryId(work) + QStringLiteral(".png")));

    ASSERT_EQ(testsupport::gioLaunch(entry, {},
                                     {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
                                      {QString::fromLatin1(testsupport::fixtureRecordFolderVariable),
                                       testsupport::fixtureRecordFolder()}}),
              0);
    // Searched by its data folder argument, not by program path, because the folder ties the
    // process to this profile.
    qint32 claude = 0;
    // The outcome is kept instead of asserted here: an assertion would leave the test at once, and
    // the processes already started would go on running.
    const bool opened = QTest::qWaitFor(
        [&] { return (claude = processWithArgument(("--user-data-dir=" + work.desktopDir).toUtf8())) != 0; }, 30000);
    const qint32 app = processRunning(installed + QStringLiteral("/Contents/MacOS/quorvel"));
    // Comes before the expectations and gets whatever was found; a pid still 0 is skipped.
    endStarted({claude, app});
    EXPECT_TRUE(opened) << "the profile did not open";
    EXPECT_NE(app, 0);
}

} // namespace
