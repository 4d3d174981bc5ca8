#include "profiles/app_paths.h"
#include "profiles/profile_store.h"

#include "fake_clock.h"
#include "fixture_app.h"
#include "hang_deadline.h"
#include "hook_recorder.h"
#include "session_bus.h"
#include "silent_bus.h"
#include "test_home.h"
#include "tray_host.h"
#include "two_profile_home.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <utility>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel;
using testsupport::home;

namespace {

// Every process id in /proc.
QList<qint32> processIds() {
    QList<qint32> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint32 pid = entry.toInt(&number);
        if (number)
            pids.append(pid);
    }
    return pids;
}

// The state letter and the parent of a process, from its stat line; none once it is gone.
std::optional<std::pair<char, qint32>> stateAndParent(qint32 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The fields after the command, which may hold anything, closed by the last ")".
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2 || fields[0].isEmpty())
        return std::nullopt;
    return std::pair(fields[0].at(0), fields[1].toInt());
}

// The processes whose parent is pid.
QList<qint32> childrenOf(qint32 pid) {
    QList<qint32> children;
    for (const qint32 each : processIds()) {
        const auto stat = stateAndParent(each);
        if (stat && stat->second == pid)
            children.append(each);
    }
    return children;
}

// Reaps every ended child; the test is the subreaper, so orphans of the app land here.
void reapEnded() {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// The running process whose arguments hold the profile's data folder; 0 when there is none.
qint32 processOfProfile(const Profile& profile) {
    const QByteArray argument = ("--user-data-dir=" + profile.desktopDir).toUtf8();
    for (const qint32 pid : processIds()) {
        const auto stat = stateAndParent(pid);
        if (!stat || stat->first == 'Z')
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(argument))
            return pid;
    }
    return 0;
}

// Ends everything this test started, however it ends: the whole tree under the test process.
struct EndEverything {
    ~EndEverything() {
        for (int round = 0; round < 3; ++round) {
            QList<qint32> pending = childrenOf(::getpid());
            while (!pending.isEmpty()) {
                const qint32 pid = pending.takeFirst();
                pending += childrenOf(pid);
                ::kill(pid, SIGKILL);
            }
            QTest::qWait(100);
            reapEnded();
        }
    }
};

QRect windowGeometry(const QByteArray& display, const QByteArray& window) {
    const QString text = QString::fromUtf8(testsupport::runXTool(
        display, QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::fromLatin1(window)}));
    const QRegularExpressionMatch position =
        QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(text);
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(text);
    if (!position.hasMatch() || !size.hasMatch())
        return {};
    return QRect(position.captured(1).toInt(), position.captured(2).toInt(), size.captured(1).toInt(),
                 size.captured(2).toInt());
}

struct AppWindow {
    QByteArray id;
    QRect geometry;
};

// The visible windows of the app, largest first.
QList<AppWindow> appWindows(const QByteArray& display) {
    QList<AppWindow> windows;
    const QByteArray ids = testsupport::runXTool(display, QStringLiteral("xdotool"),
                                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                  QStringLiteral("--classname"), QStringLiteral("quorvel")});
    for (const QByteArray& id : ids.split('\n')) {
        if (!id.trimmed().isEmpty()) {
            const QRect rect = windowGeometry(display, id.trimmed());
            if (rect.isValid())
                windows.append({id.trimmed(), rect});
        }
    }
    std::sort(windows.begin(), windows.end(), [](const AppWindow& a, const AppWindow& b) {
        return a.geometry.width() * a.geometry.height() > b.geometry.width() * b.geometry.height();
    });
    return windows;
}

void click(const QByteArray& display, const QPoint& at) {
    testsupport::runXTool(display, QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                           QStringLiteral("click"), QStringLiteral("1")});
}

// Presses keys on the display: they go to the window that has the keyboard.
void pressKeys(const QByteArray& display, const QStringList& keys) {
    testsupport::runXTool(display, QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
}

// Gives a window the keyboard and waits until the server has done so.
void focusWindow(const QByteArray& display, const QByteArray& window) {
    testsupport::runXTool(display, QStringLiteral("xdotool"),
                          {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window)});
}

// The visible windows whose title matches the pattern.
QList<QByteArray> windowsNamed(const QByteArray& display, const QString& pattern) {
    QList<QByteArray> windows;
    const QByteArray ids = testsupport::runXTool(
        display, QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern});
    for (const QByteArray& id : ids.split('\n')) {
        if (!id.trimmed().isEmpty())
            windows.append(id.trimmed());
    }
    return windows;
}

// The profiles in the home's profiles file, as the app stored them.
QList<Profile> storedProfiles() {
    testsupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    testsupport::HookRecorder recorder;
    return ProfileStore(paths::profilesFileURL(), paths::profilesRootURL(), clock, recorder.hooks).profiles();
}

// The environment of a desktop session that has no display, for the programs the test starts.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QUORVEL_BUILD_DIR"), QStringLiteral(QUORVEL_BUILD_DIR));
    env.insert(QString::fromLatin1(testsupport::fixtureRecordFolderVariable), testsupport::fixtureRecordFolder());
    return env;
}

// The app started as a user starts it, with the README's start script on a machine without a display, and its
// menu-bar window opened from the tray. The test is the subreaper of everything it starts and ends it all.
class AppEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }

    // Starts the script, with the variables given added to its environment, and waits for the virtual X server it says
    // it started.
    void startApp(const QMap<QString, QString>& extra = {}) {
        QProcessEnvironment env = withoutDisplay();
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            env.insert(it.key(), it.value());
        start.setProcessEnvironment(env);
        start.start(QStringLiteral("bash"), {QStringLiteral(QUORVEL_SCRIPTS_DIR "/start.sh")});
        ASSERT_TRUE(start.waitForStarted(quorvel::testsupport::hangDeadlineMs));
        QByteArray said;
        const QRegularExpression announcement(QStringLiteral("virtual X server (:\\d+)"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                said += start.readAllStandardError();
                const QRegularExpressionMatch match = announcement.match(QString::fromUtf8(said));
                if (match.hasMatch())
                    display = match.captured(1).toLatin1();
                return !display.isEmpty() || start.state() == QProcess::NotRunning;
            },
            quorvel::testsupport::hangDeadlineMs))
            << said.constData();
        ASSERT_FALSE(display.isEmpty()) << said.constData();
    }

    // Waits for the tray host to dock the app's item, a small window of the app at the top right, and clicks it:
    // the menu-bar window shows under it.
    void openMenuBarWindow() {
        // Whether it came, or the app ended first, is read from the item below.
        (void)QTest::qWaitFor(
            [&] {
                for (const AppWindow& window : appWindows(display)) {
                    if (window.geometry.width() <= 64 && window.geometry.top() < 30)
                        item = window.geometry;
                }
                return item.isValid() || start.state() != QProcess::Running;
            },
            quorvel::testsupport::hangDeadlineMs);
        ASSERT_TRUE(item.isValid()) << "no tray item appeared; the start script said: "
                                    << start.readAllStandardError().constData();
        // The host shows the item while it may still be settling it into its slot; a click that comes before that
        // lands on the panel, so on a busy machine the first click is tried again.
        for (int attempt = 0; attempt < 3 && !popup.isValid(); ++attempt) {
            click(display, item.center());
            // Whether it came is read from the popup's geometry below.
            (void)QTest::qWaitFor(
                [&] {
                    const QList<AppWindow> windows = appWindows(display);
                    if (!windows.isEmpty() && windows.first().geometry.width() >= 320) {
                        popupWindow = windows.first().id;
                        popup = windows.first().geometry;
                    }
                    return popup.isValid();
                },
                7000);
        }
        ASSERT_TRUE(popup.isValid()) << "the click showed no menu-bar window";
        EXPECT_GE(popup.top(), item.bottom());
    }

    // Waits for a visible window titled by the pattern, other than those given; empty when none came.
    QByteArray waitForWindow(const QString& pattern, const QList<QByteArray>& besides = {}) {
        QByteArray found;
        (void)QTest::qWaitFor(
            [&] {
                for (const QByteArray& window : windowsNamed(display, pattern)) {
                    if (!besides.contains(window))
                        found = window;
                }
                return !found.isEmpty();
            },
            quorvel::testsupport::hangDeadlineMs);
        return found;
    }

    EndEverything ending;
    QProcess start;
    QByteArray display;
    QRect item;
    QRect popup;
    QByteArray popupWindow;
};

TEST_F(AppEndToEnd, StartedWithoutADisplayItRunsInTheTrayOpensProfilesAndQuitsThemOnSigterm) {
    const QList<Profile> profiles = testsupport::prepareTwoProfileHome(true);
    const Profile& work = profiles[0];
    const Profile& homeProfile = profiles[1];
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(openMenuBarWindow());

    // A click on the first row opens that profile.
    click(display, QPoint(popup.left() + 120, popup.top() + 64));
    qint32 workPid = 0;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (workPid = processOfProfile(work)) != 0; }, quorvel::testsupport::hangDeadlineMs))
        << "the row did not open its profile";

    // A second start hands its link over and ends; the running app opens that profile. On the display it gets a
    // session bus, as a program started in a desktop session does.
    {
        const testsupport::SessionBus bus;
        QProcess second;
        QProcessEnvironment secondEnv = withoutDisplay();
        secondEnv.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        bus.addTo(secondEnv);
        second.setProcessEnvironment(secondEnv);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QStringLiteral(QUORVEL_BUILD_DIR "/Quorvel.app/Contents/MacOS/quorvel"),
                     {QStringLiteral("quorvel://open?profile=home")});
        ASSERT_TRUE(second.waitForFinished(quorvel::testsupport::hangDeadlineMs));
        EXPECT_EQ(second.exitCode(), 0);
    }
    qint32 homePid = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (homePid = processOfProfile(homeProfile)) != 0; },
                                quorvel::testsupport::hangDeadlineMs))
        << "the link did not open its profile";
    EXPECT_EQ(start.state(), QProcess::Running);

    // SIGTERM ends the app as its Quit does: with the switch on, the profiles quit too, and the script ends the
    // virtual X server and the tray host.
    ::kill(pid_t(start.processId()), SIGTERM);
    ASSERT_TRUE(start.waitForFinished(quorvel::testsupport::hangDeadlineMs))
        << start.readAllStandardError().constData();
    EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(start.exitCode(), 0) << start.readAllStandardError().constData();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            reapEnded();
            return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(workPid)) &&
                   !QFileInfo::exists(QStringLiteral("/proc/%1").arg(homePid));
        },
        quorvel::testsupport::hangDeadlineMs))
        << "a profile kept running after the app quit";
    reapEnded();
    EXPECT_TRUE(childrenOf(::getpid()).isEmpty()) << "a process was left behind";
}

// Keep-awake on a system bus that takes the connection and never answers: choosing "1 hour" holds up nothing, and
// SIGTERM still ends the app at once.
TEST_F(AppEndToEnd, KeepAwakeOnASilentSystemBusLeavesTheAppFreeToQuit) {
    const testsupport::SilentBus systemBus;
    ASSERT_NO_FATAL_FAILURE(
        startApp({{QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QString::fromUtf8(systemBus.address())}}));
    ASSERT_NO_FATAL_FAILURE(openMenuBarWindow());

    // The Keep Awake menu is fourth from the end of the menu-bar window's keyboard order; "1 hour" is its first entry.
    focusWindow(display, popupWindow);
    const qsizetype shown = appWindows(display).size();
    pressKeys(display, {QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"),
                        QStringLiteral("shift+Tab"), QStringLiteral("space")});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return appWindows(display).size() > shown; }, quorvel::testsupport::hangDeadlineMs))
        << "the Keep Awake menu did not open";
    pressKeys(display, {QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return systemBus.connections() > 0; }, quorvel::testsupport::hangDeadlineMs))
        << "\"1 hour\" did not ask the system bus";

    ::kill(pid_t(start.processId()), SIGTERM);
    ASSERT_TRUE(start.waitForFinished(quorvel::testsupport::hangDeadlineMs)) << "the app did not end on SIGTERM";
    EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(start.exitCode(), 0) << start.readAllStandardError().constData();
    reapEnded();
    EXPECT_TRUE(childrenOf(::getpid()).isEmpty()) << "a process was left behind";
}

// A newcomer: Claude installed, no profile and no setting yet. Everything goes through the keyboard, whose focus
// order is fixed, rather than through clicks at places that depend on the fonts.
TEST_F(AppEndToEnd, ANewcomerCreatesAProfileInTheMainWindowAndOpensItFromTheSidebar) {
    testsupport::makeFixtureApp(home() + QStringLiteral("/Applications"));
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(openMenuBarWindow());

    // "Manage Profiles…" is third from the end of the menu-bar window's keyboard order, after Settings and Quit.
    // The tray item bears the app's name too.
    const QList<QByteArray> named = windowsNamed(display, QStringLiteral("^Quorvel$"));
    focusWindow(display, popupWindow);
    pressKeys(display, {QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"),
                        QStringLiteral("space")});
    const QByteArray mainWindow = waitForWindow(QStringLiteral("^Quorvel$"), named);
    ASSERT_FALSE(mainWindow.isEmpty()) << "\"Manage Profiles…\" opened no main window";
    EXPECT_GE(windowGeometry(display, mainWindow).width(), 760);

    // With no profile the profile list has the focus; next comes the sidebar's Add menu, whose first entry is
    // "New Profile…".
    focusWindow(display, mainWindow);
    pressKeys(display,
              {QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("Down"), QStringLiteral("Return")});
    const QByteArray sheet = waitForWindow(QStringLiteral("^New Profile$"));
    ASSERT_FALSE(sheet.isEmpty()) << "the Add menu opened no new-profile sheet";

    // The name field has the focus and Create is the default button.
    focusWindow(display, sheet);
    testsupport::runXTool(display, QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("Work")});
    pressKeys(display, {QStringLiteral("Return")});
    QList<Profile> stored;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !(stored = storedProfiles()).isEmpty(); }, quorvel::testsupport::hangDeadlineMs))
        << "the sheet stored no profile";
    ASSERT_EQ(stored.size(), 1);
    const Profile work = stored.constFirst();
    EXPECT_EQ(work.name, QStringLiteral("Work"));
    EXPECT_TRUE(work.desktopDir.startsWith(paths::profilesRootURL())) << work.desktopDir.toStdString();

    // The new profile is selected in the list; back from the Add menu, the list is one step back in the keyboard
    // order, and its menu key shows the selected row's menu, whose first entry is "Open".
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowsNamed(display, QStringLiteral("^New Profile$")).isEmpty(); },
                                quorvel::testsupport::hangDeadlineMs))
        << "the sheet stayed open";
    focusWindow(display, mainWindow);
    pressKeys(display,
              {QStringLiteral("shift+Tab"), QStringLiteral("Menu"), QStringLiteral("Down"), QStringLiteral("Return")});

    // The first open explains the permission prompts; its default button opens the profile.
    const QByteArray explanation = waitForWindow(QStringLiteral("^Quorvel$"), named + QList{mainWindow});
    ASSERT_FALSE(explanation.isEmpty()) << "the first open explained nothing";
    focusWindow(display, explanation);
    pressKeys(display, {QStringLiteral("Return")});
    qint32 pid = 0;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (pid = processOfProfile(work)) != 0; }, quorvel::testsupport::hangDeadlineMs))
        << "the sidebar did not open the new profile";
    EXPECT_EQ(storedProfiles().size(), 1);
    EXPECT_EQ(start.state(), QProcess::Running);
}

} // namespace
